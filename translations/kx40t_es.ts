<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AppOptions</name>
    <message>
        <source>Usage: kx40t-updater [-r] [--trace]
       kx40t-updater --help | --version

%1: the window that shows the firmware versions of the connected KX40T
and, on Start, writes the firmware it carries to every area that differs.

Options:
  -r          Start the update by itself once the versions are read.
  --trace     Show the engine&apos;s debug trace on standard error.
  -h, --help  Show this help and exit.
  --version   Print the version and exit.

Environment:
  KX40T_TRACE   set and not 0: the same as --trace.
  KX40T_DRIVER  USB driver: usb (default), sim (a virtual KX40T) or none.
  KX40T_SIM, KX40T_SIM_CAPTURE, KX40T_SIM_STATE  settings, wire capture and state
                file of the virtual KX40T.
  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM  where the window is shown.

Exit codes: 1 after the window has closed, whatever the outcome; 0 when another
copy was already running (it is brought to the front) and after --help or --version;
2 when there is no display to show the window on. SIGINT and SIGTERM end the
program at once, even during an update: close the window instead.</source>
        <translation>Uso: kx40t-updater [-r] [--trace]
     kx40t-updater --help | --version

%1: la ventana que muestra las versiones del firmware del KX40T conectado
y que, al pulsar Iniciar, escribe el firmware que incluye en cada área que sea distinta.

Opciones:
  -r          Iniciar la actualización por sí sola en cuanto se lean las versiones.
  --trace     Mostrar la traza de depuración del motor en la salida de error estándar.
  -h, --help  Mostrar esta ayuda y salir.
  --version   Mostrar la versión y salir.

Entorno:
  KX40T_TRACE   definida y distinta de 0: lo mismo que --trace.
  KX40T_DRIVER  controlador USB: usb (predeterminado), sim (un KX40T virtual) o none.
  KX40T_SIM, KX40T_SIM_CAPTURE, KX40T_SIM_STATE  ajustes, captura de la comunicación y
                archivo de estado del KX40T virtual.
  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM  dónde se muestra la ventana.

Códigos de salida: 1 tras cerrarse la ventana, sea cual sea el resultado; 0 cuando otra
copia ya estaba en marcha (pasa a primer plano) y tras --help o --version; 2 cuando no
hay pantalla donde mostrar la ventana. SIGINT y SIGTERM terminan el programa en el acto,
incluso durante una actualización: cierre la ventana en su lugar.</translation>
    </message>
    <message>
        <source>no X server answers on display %1</source>
        <translation>ningún servidor X responde en la pantalla %1</translation>
    </message>
    <message>
        <source>no Wayland compositor answers on %1</source>
        <translation>ningún compositor Wayland responde en %1</translation>
    </message>
    <message>
        <source>no display to show the window on (DISPLAY is not set)</source>
        <translation>no hay pantalla donde mostrar la ventana (DISPLAY no está definida)</translation>
    </message>
    <message>
        <source>no display to show the window on (WAYLAND_DISPLAY is not set)</source>
        <translation>no hay pantalla donde mostrar la ventana (WAYLAND_DISPLAY no está definida)</translation>
    </message>
    <message>
        <source>no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)</source>
        <translation>no hay pantalla donde mostrar la ventana (no están definidas ni DISPLAY ni WAYLAND_DISPLAY)</translation>
    </message>
    <message>
        <source>%1; the command-line program kx40t-update needs none.</source>
        <translation>%1; el programa de línea de órdenes kx40t-update no la necesita.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>%1: writes the embedded firmware to a connected KX40T when any area differs,
restarts it and reports the new versions.

Exit codes: 0 the device runs the image&apos;s firmware; 1 the update failed;
2 interface or driver not found, or the battery too low; 3 update data corrupted;
4 written, but the interface did not come back to confirm it;
10 an update is available (--check); 64 usage error;
128 + the signal (130, 143) when SIGINT or SIGTERM ended the run.

SIGINT and SIGTERM end the program at once, except while the interface is
being written: then the first is refused with a notice, and the same signal
again within 5 s stops the update, leaving the interface for the next run to finish.</source>
        <translation>%1: escribe el firmware integrado en un KX40T conectado cuando alguna área es distinta,
lo reinicia e informa de las nuevas versiones.

Códigos de salida: 0 el dispositivo usa el firmware de la imagen; 1 la actualización falló;
2 interfaz o controlador no encontrado, o batería demasiado baja; 3 datos de actualización dañados;
4 escrito, pero la interfaz no volvió para confirmarlo;
10 hay una actualización disponible (--check); 64 error de uso;
128 + la señal (130, 143) cuando SIGINT o SIGTERM terminó la ejecución.

SIGINT y SIGTERM terminan el programa en el acto, salvo mientras se escribe la
interfaz: entonces la primera se rechaza con un aviso, y la misma señal repetida
antes de 5 s detiene la actualización; la siguiente ejecución termina la interfaz.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Mostrar esta ayuda y salir.</translation>
    </message>
    <message>
        <source>Print the version and exit.</source>
        <translation>Mostrar la versión y salir.</translation>
    </message>
    <message>
        <source>Only read and report the versions: exit 0 when current, 10 when an update is available.</source>
        <translation>Solo leer e informar de las versiones: sale con 0 si están al día, 10 si hay una actualización.</translation>
    </message>
    <message>
        <source>USB driver to use: usb, sim or none (overrides KX40T_DRIVER).</source>
        <translation>Controlador USB que usar: usb, sim o none (tiene prioridad sobre KX40T_DRIVER).</translation>
    </message>
    <message>
        <source>Show the engine&apos;s debug trace on standard error.</source>
        <translation>Mostrar la traza de depuración del motor en la salida de error estándar.</translation>
    </message>
    <message>
        <source>Print one JSON object per line for each event instead of text.</source>
        <translation>Escribir un objeto JSON por línea para cada evento en lugar de texto.</translation>
    </message>
    <message>
        <source>List every connected KX40T (location, address, speed, serial, access) and exit.</source>
        <translation>Listar cada KX40T conectado (ubicación, dirección, velocidad, número de serie, acceso) y salir.</translation>
    </message>
    <message>
        <source>Update even when the computer runs on a battery below 10 %.</source>
        <translation>Actualizar aunque el equipo funcione con una batería por debajo del 10 %.</translation>
    </message>
    <message>
        <source>Print the updates made on this account (with --json: as JSON lines) and exit.</source>
        <translation>Mostrar las actualizaciones hechas desde esta cuenta (con --json: como líneas JSON) y salir.</translation>
    </message>
    <message>
        <source>Update file to load (tests only).</source>
        <translation>Archivo de actualización que cargar (solo para pruebas).</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argumento inesperado «%1».</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; given more than once.</source>
        <translation>La opción «%1» se ha dado más de una vez.</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; needs a location or a serial number.</source>
        <translation>La opción «device» necesita una ubicación o un número de serie.</translation>
    </message>
    <message>
        <source>Unknown driver &apos;%1&apos; (expected usb, sim or none).</source>
        <translation>Controlador «%1» desconocido (se esperaba usb, sim o none).</translation>
    </message>
    <message>
        <source>Option &apos;image&apos; needs a file name.</source>
        <translation>La opción «image» necesita un nombre de archivo.</translation>
    </message>
    <message>
        <source>No KX40T found.</source>
        <translation>No se encontró ningún KX40T.</translation>
    </message>
    <message>
        <source>LOCATION</source>
        <translation>UBICACIÓN</translation>
    </message>
    <message>
        <source>ADDRESS</source>
        <translation>DIRECCIÓN</translation>
    </message>
    <message>
        <source>SPEED</source>
        <translation>VELOC.</translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation>N.º DE SERIE</translation>
    </message>
    <message>
        <source>ACCESS</source>
        <translation>ACCESO</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>sí</translation>
    </message>
    <message>
        <source>no (see the udev rule in the manual)</source>
        <translation>no (vea la regla udev en el manual)</translation>
    </message>
    <message>
        <source>START (UTC)</source>
        <translation>INICIO (UTC)</translation>
    </message>
    <message>
        <source>FROM</source>
        <translation>DESDE</translation>
    </message>
    <message>
        <source>DEVICE</source>
        <translation>DISPOSITIVO</translation>
    </message>
    <message>
        <source>RESULT</source>
        <translation>RESULTADO</translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation>SEGUNDOS</translation>
    </message>
    <message>
        <source>SLEEP</source>
        <translation>SUSPENSIÓN</translation>
    </message>
    <message>
        <source>VERSIONS</source>
        <translation>VERSIONES</translation>
    </message>
    <message>
        <source>No updates recorded in %1.</source>
        <translation>No hay actualizaciones registradas en %1.</translation>
    </message>
    <message>
        <source>%1 %2%  %3 sector %4/%5  %6</source>
        <extracomment>%1 bar, %2 percent (padded), %3 area name, %4/%5 sector of sectors, %6 transfer rate</extracomment>
        <translation>%1 %2%  %3 sector %4/%5  %6</translation>
    </message>
    <message>
        <source>%1 sector %2/%3 written  %4%  %5</source>
        <extracomment>%1 area name, %2/%3 sector of sectors, %4 percent (padded), %5 transfer rate</extracomment>
        <translation>%1 sector %2/%3 escrito  %4%  %5</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(ninguna)</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>Área</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Dispositivo</translation>
    </message>
    <message>
        <source>Firmware versions:</source>
        <translation>Versiones del firmware:</translation>
    </message>
    <message>
        <source>Firmware versions after the update:</source>
        <translation>Versiones del firmware tras la actualización:</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Imagen</translation>
    </message>
    <message>
        <source>the interface was not back a minute after the port search that follows its restart</source>
        <translation>la interfaz no había vuelto un minuto después de la búsqueda de puerto que sigue a su reinicio</translation>
    </message>
    <message>
        <source>cannot load %1: %2</source>
        <translation>no se puede cargar %1: %2</translation>
    </message>
    <message>
        <source>Update stopped. The interface may not work until it is updated again;
run the updater again to finish the update.</source>
        <translation>Actualización detenida. Puede que la interfaz no funcione hasta que se actualice de nuevo;
vuelva a ejecutar el actualizador para terminar la actualización.</translation>
    </message>
    <message>
        <source>stopped by signal %1 during the update</source>
        <translation>detenido por la señal %1 durante la actualización</translation>
    </message>
    <message>
        <source>interrupted by signal %1</source>
        <translation>interrumpido por la señal %1</translation>
    </message>
    <message>
        <source>the interface was not found again</source>
        <translation>no se volvió a encontrar la interfaz</translation>
    </message>
    <message>
        <source>An earlier update did not finish; run the updater to complete it.</source>
        <translation>Una actualización anterior no terminó; ejecute el actualizador para completarla.</translation>
    </message>
    <message>
        <source>An earlier update did not finish; this run will complete it.</source>
        <translation>Una actualización anterior no terminó; esta ejecución la completará.</translation>
    </message>
    <message>
        <source>Update available: %1</source>
        <translation>Actualización disponible: %1</translation>
    </message>
    <message>
        <source>%1 not reported</source>
        <translation>%1 no informado</translation>
    </message>
    <message>
        <source>%1 reports %2</source>
        <translation>%1 informa %2</translation>
    </message>
    <message>
        <source>after the restart: %1</source>
        <translation>tras el reinicio: %1</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>falló: %1</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>falló: %1: %2</translation>
    </message>
    <message>
        <source>%1 (going on: --ignore-power)</source>
        <translation>%1 (se continúa: --ignore-power)</translation>
    </message>
    <message>
        <source>Try &apos;kx40t-update --help&apos; for more information.</source>
        <translation>Pruebe «kx40t-update --help» para más información.</translation>
    </message>
    <message>
        <source>--image is only for the virtual KX40T (--driver sim)</source>
        <translation>--image es solo para el KX40T virtual (--driver sim)</translation>
    </message>
    <message>
        <source>Update the KX40T at this location (as --list shows it, e.g. 1-4.2) or with this serial number; without it the first one found is used. A comma-separated list updates those KX40Ts at once, as --all does.</source>
        <translation>Actualizar el KX40T en esta ubicación (como la muestra --list, p. ej. 1-4.2) o con este número de serie; sin esta opción se usa el primero que se encuentre. Una lista separada por comas actualiza esos KX40T a la vez, como --all.</translation>
    </message>
    <message>
        <source>Update every KX40T connected at the start, all at once, and end with a table of what happened to each (with --check: report every one&apos;s versions). Exit 0 when every one runs the image&apos;s firmware, 1 when any failed, 2 when none was found.</source>
        <translation>Actualizar a la vez cada KX40T conectado al inicio y terminar con una tabla de lo que pasó con cada uno (con --check: informar de las versiones de cada uno). Sale con 0 si todos ejecutan el firmware de la imagen, 1 si alguno falló, 2 si no se encontró ninguno.</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; has an empty item in &apos;%1&apos;.</source>
        <translation>La opción «device» tiene un elemento vacío en «%1».</translation>
    </message>
    <message>
        <source>Options &apos;all&apos; and &apos;device&apos; cannot be used together.</source>
        <translation>Las opciones «all» y «device» no se pueden usar juntas.</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; cannot be used with &apos;%2&apos;.</source>
        <translation>La opción «%1» no se puede usar con «%2».</translation>
    </message>
    <message>
        <source>the run for this KX40T crashed</source>
        <translation>la ejecución para este KX40T se bloqueó</translation>
    </message>
    <message>
        <source>the run for this KX40T did not start: %1</source>
        <translation>la ejecución para este KX40T no se inició: %1</translation>
    </message>
    <message>
        <source>the run for this KX40T ended with exit code %1 and no result</source>
        <translation>la ejecución para este KX40T terminó con el código %1 y sin resultado</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>running</source>
        <translation>en curso</translation>
    </message>
    <message>
        <source>updated</source>
        <translation>actualizado</translation>
    </message>
    <message>
        <source>current</source>
        <translation>al día</translation>
    </message>
    <message>
        <source>update available</source>
        <translation>actualización disponible</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>detenido</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>fallido</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>fallido: %1</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>TIEMPO</translation>
    </message>
    <message>
        <source>ended: %1</source>
        <translation>terminado: %1</translation>
    </message>
    <message>
        <source>versions read</source>
        <translation>versiones leídas</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>en espera</translation>
    </message>
    <message>
        <source>none</source>
        <translation>ninguno</translation>
    </message>
    <message>
        <source>No KX40T matches &quot;%1&quot;; connected: %2.</source>
        <translation>Ningún KX40T coincide con «%1»; conectados: %2.</translation>
    </message>
</context>
<context>
    <name>RequestNames</name>
    <message>
        <source>version read</source>
        <translation>lectura de la versión</translation>
    </message>
    <message>
        <source>update mode entry</source>
        <translation>entrada en modo de actualización</translation>
    </message>
    <message>
        <source>port search</source>
        <translation>búsqueda de puerto</translation>
    </message>
    <message>
        <source>model name request</source>
        <translation>petición del nombre de modelo</translation>
    </message>
    <message>
        <source>area header transfer</source>
        <translation>envío de la cabecera del área</translation>
    </message>
    <message>
        <source>sector settings</source>
        <translation>ajustes de sector</translation>
    </message>
    <message>
        <source>data block transfer</source>
        <translation>envío de un bloque de datos</translation>
    </message>
    <message>
        <source>sector status</source>
        <translation>estado del sector</translation>
    </message>
    <message>
        <source>sector erase and write</source>
        <translation>borrado y escritura del sector</translation>
    </message>
    <message>
        <source>area checksum</source>
        <translation>suma de comprobación del área</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>reinicio</translation>
    </message>
    <message>
        <source>compound area header transfer</source>
        <translation>envío de la cabecera compuesta del área</translation>
    </message>
    <message>
        <source>sector erase</source>
        <translation>borrado del sector</translation>
    </message>
    <message>
        <source>sector write</source>
        <translation>escritura del sector</translation>
    </message>
    <message>
        <source>command %1</source>
        <translation>orden %1</translation>
    </message>
</context>
<context>
    <name>UpdaterDlg</name>
    <message>
        <source>About %1</source>
        <translation>Acerca de %1</translation>
    </message>
    <message>
        <source>%1 Version %2</source>
        <translation>%1 versión %2</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>%1, will be updated to %2</source>
        <translation>%1, se actualizará a %2</translation>
    </message>
    <message>
        <source>%1, being updated to %2</source>
        <translation>%1, actualizándose a %2</translation>
    </message>
    <message>
        <source>%1, updated to %2</source>
        <translation>%1, actualizado a %2</translation>
    </message>
    <message>
        <source>%1 has no firmware version</source>
        <translation>%1 no tiene versión de firmware</translation>
    </message>
    <message>
        <source>%1 version %2</source>
        <translation>%1 versión %2</translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation>Progreso de la actualización</translation>
    </message>
    <message>
        <source>Writes the new firmware to the KX40T.</source>
        <translation>Escribe el firmware nuevo en el KX40T.</translation>
    </message>
    <message>
        <source>Closes the window.</source>
        <translation>Cierra la ventana.</translation>
    </message>
    <message>
        <source>Shows the program&apos;s version and copyright notice.</source>
        <translation>Muestra la versión del programa y el aviso de copyright.</translation>
    </message>
    <message>
        <source>Firm Updater</source>
        <translation>Actualizador de firmware</translation>
    </message>
    <message>
        <source>Firmware Version</source>
        <translation>Versión del firmware</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Acerca de...</translation>
    </message>
    <message>
        <source>Boot</source>
        <translation>Boot</translation>
    </message>
    <message>
        <source>Main</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>Sub</source>
        <translation>Sub</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Iniciar</translation>
    </message>
</context>
<context>
    <name>UserTexts</name>
    <message>
        <source>The KX40T is connected, but this user may not use it.</source>
        <translation>El KX40T está conectado, pero este usuario no puede usarlo.</translation>
    </message>
    <message>
        <source>The KX40T is connected, but another program is using it.</source>
        <translation>El KX40T está conectado, pero otro programa lo está usando.</translation>
    </message>
    <message>
        <source>Close the other program (or the other copy of the updater) and try again.</source>
        <translation>Cierre el otro programa (o la otra copia del actualizador) e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Install the udev rule %1, which lets the user at the computer use it.
It comes with the kx40t-updater package; from a source build, copy
build/packaging/%1 to /etc/udev/rules.d/, then run
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos;
and plug the KX40T in again.</source>
        <translation>Instale la regla udev %1, que permite usarlo al usuario que está ante el equipo.
Viene con el paquete kx40t-updater; si lo ha compilado desde el código fuente, copie
build/packaging/%1 en /etc/udev/rules.d/, ejecute después
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos;
y vuelva a conectar el KX40T.</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it,
and this program does not run in that session (a remote or background login).
Run the updater from the computer&apos;s own desktop session, or as root.</source>
        <translation>La regla udev %1 solo permite usarlo al usuario del escritorio propio del equipo,
y este programa no se ejecuta en esa sesión (un inicio de sesión remoto o en segundo plano).
Ejecute el actualizador desde la sesión de escritorio del propio equipo, o como root.</translation>
    </message>
    <message>
        <source>The udev rule %1 is installed but has not yet taken effect for this KX40T.
Plug the KX40T in again, or run &apos;sudo udevadm trigger&apos;.</source>
        <translation>La regla udev %1 está instalada, pero aún no se aplica a este KX40T.
Vuelva a conectar el KX40T, o ejecute &apos;sudo udevadm trigger&apos;.</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it.
Run the updater from the computer&apos;s own desktop session, or as root;
if that is where you are, plug the KX40T in again.</source>
        <translation>La regla udev %1 solo permite usarlo al usuario del escritorio propio del equipo.
Ejecute el actualizador desde la sesión de escritorio del propio equipo, o como root;
si ya está ahí, vuelva a conectar el KX40T.</translation>
    </message>
    <message>
        <source>Error: KX is not detected.
Please check the connection and reboot this software.</source>
        <translation>Error: no se detecta el KX.
Compruebe la conexión y reinicie este programa.</translation>
    </message>
    <message>
        <source>Please install Velmor Brackwell USB Driver.</source>
        <translation>Instale el controlador USB de Velmor Brackwell.</translation>
    </message>
    <message>
        <source>The latest firmware is already installed.</source>
        <translation>Ya está instalado el firmware más reciente.</translation>
    </message>
    <message>
        <source>Error: Update failed.
Please check the connection and reboot this software,
Then try again.</source>
        <translation>Error: la actualización falló.
Compruebe la conexión y reinicie este programa,
y vuelva a intentarlo.</translation>
    </message>
    <message>
        <source>Update is completed.</source>
        <translation>La actualización ha terminado.</translation>
    </message>
    <message>
        <source>Starting...</source>
        <translation>Iniciando...</translation>
    </message>
    <message>
        <source>Rebooting...</source>
        <translation>Reiniciando...</translation>
    </message>
    <message>
        <source>Executing...</source>
        <translation>Ejecutando...</translation>
    </message>
    <message>
        <source> to be updated.</source>
        <translation> por actualizar.</translation>
    </message>
    <message>
        <source> updating...</source>
        <translation> actualizando...</translation>
    </message>
    <message>
        <source> updated.</source>
        <translation> actualizado.</translation>
    </message>
    <message>
        <source>Searching Port...</source>
        <translation>Buscando el puerto...</translation>
    </message>
    <message>
        <source>Completed!</source>
        <translation>¡Completado!</translation>
    </message>
    <message>
        <source>Please wait until the update process is complete.</source>
        <translation>Espere a que termine la actualización.</translation>
    </message>
    <message>
        <source>Error: Update data is corrupted.</source>
        <translation>Error: los datos de actualización están dañados.</translation>
    </message>
    <message>
        <source>Firmware.ini not found.</source>
        <translation>No se encontró Firmware.ini.</translation>
    </message>
    <message>
        <source>Invalid FirmUpdater.ini.</source>
        <translation>FirmUpdater.ini no es válido.</translation>
    </message>
    <message>
        <source>Firmware written. Waiting for the interface to come back...</source>
        <translation>Firmware escrito. Esperando a que vuelva la interfaz...</translation>
    </message>
    <message>
        <source>The firmware was written, but the interface has not come back.
Please reconnect it and run this software again to confirm the update.</source>
        <translation>El firmware se escribió, pero la interfaz no ha vuelto.
Vuelva a conectarla y ejecute de nuevo este programa para confirmar la actualización.</translation>
    </message>
    <message>
        <source>The computer&apos;s battery is too low (%1 %). Connect it to power and press Start again.</source>
        <translation>La batería del equipo está demasiado baja (%1 %). Conéctelo a la corriente y pulse Iniciar de nuevo.</translation>
    </message>
    <message>
        <source>The computer runs on battery (%1 %); keep it connected to power until the update is complete.</source>
        <translation>El equipo funciona con batería (%1 %); manténgalo conectado a la corriente hasta que termine la actualización.</translation>
    </message>
    <message>
        <source>The details of this run are in %1</source>
        <translation>Los detalles de esta ejecución están en %1</translation>
    </message>
</context>
</TS>
