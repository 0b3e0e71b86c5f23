<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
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
        <translation>Aufruf: kx40t-updater [-r] [--trace]
       kx40t-updater --help | --version

%1: das Fenster, das die Firmware-Versionen des angeschlossenen KX40T zeigt
und nach „Starten“ die mitgelieferte Firmware in jeden abweichenden Bereich schreibt.

Optionen:
  -r          Das Update von selbst starten, sobald die Versionen gelesen sind.
  --trace     Das Ablaufprotokoll auf der Standardfehlerausgabe zeigen.
  -h, --help  Diese Hilfe zeigen und beenden.
  --version   Die Version ausgeben und beenden.

Umgebung:
  KX40T_TRACE   gesetzt und nicht 0: wie --trace.
  KX40T_DRIVER  USB-Treiber: usb (Vorgabe), sim (ein virtuelles KX40T) oder none.
  KX40T_SIM, KX40T_SIM_CAPTURE, KX40T_SIM_STATE  Einstellungen, Mitschnitt und
                Zustandsdatei des virtuellen KX40T.
  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM  wo das Fenster erscheint.

Rückgabewerte: 1, sobald das Fenster geschlossen ist, gleich mit welchem Ergebnis;
0, wenn bereits ein anderes Exemplar lief (es wird in den Vordergrund geholt), und nach
--help oder --version; 2, wenn keine Anzeige für das Fenster da ist. SIGINT und SIGTERM
beenden das Programm sofort, auch während eines Updates: schließen Sie besser das Fenster.</translation>
    </message>
    <message>
        <source>no X server answers on display %1</source>
        <translation>kein X-Server antwortet auf Anzeige %1</translation>
    </message>
    <message>
        <source>no Wayland compositor answers on %1</source>
        <translation>kein Wayland-Compositor antwortet auf %1</translation>
    </message>
    <message>
        <source>no display to show the window on (DISPLAY is not set)</source>
        <translation>keine Anzeige für das Fenster (DISPLAY ist nicht gesetzt)</translation>
    </message>
    <message>
        <source>no display to show the window on (WAYLAND_DISPLAY is not set)</source>
        <translation>keine Anzeige für das Fenster (WAYLAND_DISPLAY ist nicht gesetzt)</translation>
    </message>
    <message>
        <source>no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)</source>
        <translation>keine Anzeige für das Fenster (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt)</translation>
    </message>
    <message>
        <source>%1; the command-line program kx40t-update needs none.</source>
        <translation>%1; das Befehlszeilenprogramm kx40t-update braucht keine.</translation>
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
        <translation>%1: schreibt die eingebaute Firmware in ein angeschlossenes KX40T, wenn ein Bereich
abweicht, startet es neu und meldet die neuen Versionen.

Rückgabewerte: 0 das Gerät läuft mit der Firmware des Abbilds; 1 das Update ist
fehlgeschlagen; 2 Interface oder Treiber nicht gefunden oder Akku zu schwach;
3 Update-Daten beschädigt; 4 geschrieben, aber das Interface hat sich zur Bestätigung
nicht zurückgemeldet; 10 ein Update ist verfügbar (--check); 64 Aufruffehler;
128 + das Signal (130, 143), wenn SIGINT oder SIGTERM den Lauf beendet hat.

SIGINT und SIGTERM beenden das Programm sofort, außer während das Interface
beschrieben wird: dann wird das erste mit einem Hinweis abgelehnt, und dasselbe Signal
innerhalb von 5 s hält das Update an; der nächste Lauf stellt das Interface fertig.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe zeigen und beenden.</translation>
    </message>
    <message>
        <source>Print the version and exit.</source>
        <translation>Die Version ausgeben und beenden.</translation>
    </message>
    <message>
        <source>Only read and report the versions: exit 0 when current, 10 when an update is available.</source>
        <translation>Nur die Versionen lesen und melden: Rückgabewert 0, wenn aktuell, 10, wenn ein Update verfügbar ist.</translation>
    </message>
    <message>
        <source>USB driver to use: usb, sim or none (overrides KX40T_DRIVER).</source>
        <translation>Zu verwendender USB-Treiber: usb, sim oder none (hat Vorrang vor KX40T_DRIVER).</translation>
    </message>
    <message>
        <source>Show the engine&apos;s debug trace on standard error.</source>
        <translation>Das Ablaufprotokoll auf der Standardfehlerausgabe zeigen.</translation>
    </message>
    <message>
        <source>Print one JSON object per line for each event instead of text.</source>
        <translation>Statt Text für jedes Ereignis ein JSON-Objekt pro Zeile ausgeben.</translation>
    </message>
    <message>
        <source>List every connected KX40T (location, address, speed, serial, access) and exit.</source>
        <translation>Jedes angeschlossene KX40T auflisten (Ort, Adresse, Geschwindigkeit, Seriennummer, Zugriff) und beenden.</translation>
    </message>
    <message>
        <source>Update even when the computer runs on a battery below 10 %.</source>
        <translation>Auch aktualisieren, wenn der Computer mit einem Akkustand unter 10 % läuft.</translation>
    </message>
    <message>
        <source>Print the updates made on this account (with --json: as JSON lines) and exit.</source>
        <translation>Die Updates dieses Benutzerkontos ausgeben (mit --json: als JSON-Zeilen) und beenden.</translation>
    </message>
    <message>
        <source>Update file to load (tests only).</source>
        <translation>Zu ladende Update-Datei (nur für Tests).</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unerwartetes Argument „%1“.</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; given more than once.</source>
        <translation>Option „%1“ mehrfach angegeben.</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; needs a location or a serial number.</source>
        <translation>Option „device“ braucht einen Ort oder eine Seriennummer.</translation>
    </message>
    <message>
        <source>Unknown driver &apos;%1&apos; (expected usb, sim or none).</source>
        <translation>Unbekannter Treiber „%1“ (erwartet: usb, sim oder none).</translation>
    </message>
    <message>
        <source>Option &apos;image&apos; needs a file name.</source>
        <translation>Option „image“ braucht einen Dateinamen.</translation>
    </message>
    <message>
        <source>No KX40T found.</source>
        <translation>Kein KX40T gefunden.</translation>
    </message>
    <message>
        <source>LOCATION</source>
        <translation>ORT</translation>
    </message>
    <message>
        <source>ADDRESS</source>
        <translation>ADRESSE</translation>
    </message>
    <message>
        <source>SPEED</source>
        <translation>TEMPO</translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation>SERIENNR.</translation>
    </message>
    <message>
        <source>ACCESS</source>
        <translation>ZUGRIFF</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no (see the udev rule in the manual)</source>
        <translation>nein (siehe die udev-Regel im Handbuch)</translation>
    </message>
    <message>
        <source>START (UTC)</source>
        <translation>BEGINN (UTC)</translation>
    </message>
    <message>
        <source>FROM</source>
        <translation>VON</translation>
    </message>
    <message>
        <source>DEVICE</source>
        <translation>GERÄT</translation>
    </message>
    <message>
        <source>RESULT</source>
        <translation>ERGEBNIS</translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation>SEKUNDEN</translation>
    </message>
    <message>
        <source>SLEEP</source>
        <translation>RUHEZUSTAND</translation>
    </message>
    <message>
        <source>VERSIONS</source>
        <translation>VERSIONEN</translation>
    </message>
    <message>
        <source>No updates recorded in %1.</source>
        <translation>Keine Updates in %1 verzeichnet.</translation>
    </message>
    <message>
        <source>%1 %2%  %3 sector %4/%5  %6</source>
        <extracomment>%1 bar, %2 percent (padded), %3 area name, %4/%5 sector of sectors, %6 transfer rate</extracomment>
        <translation>%1 %2%  %3 Sektor %4/%5  %6</translation>
    </message>
    <message>
        <source>%1 sector %2/%3 written  %4%  %5</source>
        <extracomment>%1 area name, %2/%3 sector of sectors, %4 percent (padded), %5 transfer rate</extracomment>
        <translation>%1 Sektor %2/%3 geschrieben  %4%  %5</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keine)</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>Bereich</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Firmware versions:</source>
        <translation>Firmware-Versionen:</translation>
    </message>
    <message>
        <source>Firmware versions after the update:</source>
        <translation>Firmware-Versionen nach dem Update:</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Abbild</translation>
    </message>
    <message>
        <source>the interface was not back a minute after the port search that follows its restart</source>
        <translation>das Interface war eine Minute nach der Port-Suche, die seinem Neustart folgt, nicht zurück</translation>
    </message>
    <message>
        <source>cannot load %1: %2</source>
        <translation>%1 kann nicht geladen werden: %2</translation>
    </message>
    <message>
        <source>Update stopped. The interface may not work until it is updated again;
run the updater again to finish the update.</source>
        <translation>Update angehalten. Das Interface funktioniert eventuell erst nach einem neuen Update;
starten Sie den Updater erneut, um das Update abzuschließen.</translation>
    </message>
    <message>
        <source>stopped by signal %1 during the update</source>
        <translation>durch Signal %1 während des Updates angehalten</translation>
    </message>
    <message>
        <source>interrupted by signal %1</source>
        <translation>durch Signal %1 unterbrochen</translation>
    </message>
    <message>
        <source>the interface was not found again</source>
        <translation>das Interface wurde nicht wiedergefunden</translation>
    </message>
    <message>
        <source>An earlier update did not finish; run the updater to complete it.</source>
        <translation>Ein früheres Update wurde nicht abgeschlossen; starten Sie den Updater, um es fertigzustellen.</translation>
    </message>
    <message>
        <source>An earlier update did not finish; this run will complete it.</source>
        <translation>Ein früheres Update wurde nicht abgeschlossen; dieser Lauf stellt es fertig.</translation>
    </message>
    <message>
        <source>Update available: %1</source>
        <translation>Update verfügbar: %1</translation>
    </message>
    <message>
        <source>%1 not reported</source>
        <translation>%1 nicht gemeldet</translation>
    </message>
    <message>
        <source>%1 reports %2</source>
        <translation>%1 meldet %2</translation>
    </message>
    <message>
        <source>after the restart: %1</source>
        <translation>nach dem Neustart: %1</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>%1 (going on: --ignore-power)</source>
        <translation>%1 (wird fortgesetzt: --ignore-power)</translation>
    </message>
    <message>
        <source>Try &apos;kx40t-update --help&apos; for more information.</source>
        <translation>„kx40t-update --help“ gibt weitere Informationen.</translation>
    </message>
    <message>
        <source>--image is only for the virtual KX40T (--driver sim)</source>
        <translation>--image ist nur für das virtuelle KX40T (--driver sim)</translation>
    </message>
    <message>
        <source>Update the KX40T at this location (as --list shows it, e.g. 1-4.2) or with this serial number; without it the first one found is used. A comma-separated list updates those KX40Ts at once, as --all does.</source>
        <translation>Das KX40T an diesem Ort (wie --list ihn zeigt, z. B. 1-4.2) oder mit dieser Seriennummer aktualisieren; ohne diese Angabe wird das erste gefundene verwendet. Eine kommagetrennte Liste aktualisiert diese KX40Ts gleichzeitig, wie --all.</translation>
    </message>
    <message>
        <source>Update every KX40T connected at the start, all at once, and end with a table of what happened to each (with --check: report every one&apos;s versions). Exit 0 when every one runs the image&apos;s firmware, 1 when any failed, 2 when none was found.</source>
        <translation>Jedes beim Start angeschlossene KX40T gleichzeitig aktualisieren und mit einer Tabelle enden, die zeigt, wie es jedem erging (mit --check: die Versionen jedes Geräts melden). Rückgabewert 0, wenn jedes die Firmware des Abbilds ausführt, 1, wenn eines fehlschlug, 2, wenn keines gefunden wurde.</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; has an empty item in &apos;%1&apos;.</source>
        <translation>Option „device“ enthält einen leeren Eintrag in „%1“.</translation>
    </message>
    <message>
        <source>Options &apos;all&apos; and &apos;device&apos; cannot be used together.</source>
        <translation>Die Optionen „all“ und „device“ können nicht zusammen verwendet werden.</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; cannot be used with &apos;%2&apos;.</source>
        <translation>Option „%1“ kann nicht mit „%2“ verwendet werden.</translation>
    </message>
    <message>
        <source>the run for this KX40T crashed</source>
        <translation>der Lauf für dieses KX40T ist abgestürzt</translation>
    </message>
    <message>
        <source>the run for this KX40T did not start: %1</source>
        <translation>der Lauf für dieses KX40T konnte nicht starten: %1</translation>
    </message>
    <message>
        <source>the run for this KX40T ended with exit code %1 and no result</source>
        <translation>der Lauf für dieses KX40T endete mit Rückgabewert %1 und ohne Ergebnis</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>running</source>
        <translation>läuft</translation>
    </message>
    <message>
        <source>updated</source>
        <translation>aktualisiert</translation>
    </message>
    <message>
        <source>current</source>
        <translation>aktuell</translation>
    </message>
    <message>
        <source>update available</source>
        <translation>Update verfügbar</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>angehalten</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>fehlgeschlagen</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>ZEIT</translation>
    </message>
    <message>
        <source>ended: %1</source>
        <translation>beendet: %1</translation>
    </message>
    <message>
        <source>versions read</source>
        <translation>Versionen gelesen</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>wartet</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keines</translation>
    </message>
    <message>
        <source>No KX40T matches &quot;%1&quot;; connected: %2.</source>
        <translation>Kein KX40T passt zu „%1“; angeschlossen: %2.</translation>
    </message>
</context>
<context>
    <name>RequestNames</name>
    <message>
        <source>version read</source>
        <translation>Lesen der Version</translation>
    </message>
    <message>
        <source>update mode entry</source>
        <translation>Wechsel in den Update-Modus</translation>
    </message>
    <message>
        <source>port search</source>
        <translation>Port-Suche</translation>
    </message>
    <message>
        <source>model name request</source>
        <translation>Abfrage des Modellnamens</translation>
    </message>
    <message>
        <source>area header transfer</source>
        <translation>Übertragung des Bereichskopfs</translation>
    </message>
    <message>
        <source>sector settings</source>
        <translation>Sektoreinstellungen</translation>
    </message>
    <message>
        <source>data block transfer</source>
        <translation>Übertragung eines Datenblocks</translation>
    </message>
    <message>
        <source>sector status</source>
        <translation>Sektorstatus</translation>
    </message>
    <message>
        <source>sector erase and write</source>
        <translation>Löschen und Schreiben eines Sektors</translation>
    </message>
    <message>
        <source>area checksum</source>
        <translation>Prüfsumme des Bereichs</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>Neustart</translation>
    </message>
    <message>
        <source>compound area header transfer</source>
        <translation>Übertragung des zusammengesetzten Bereichskopfs</translation>
    </message>
    <message>
        <source>sector erase</source>
        <translation>Löschen eines Sektors</translation>
    </message>
    <message>
        <source>sector write</source>
        <translation>Schreiben eines Sektors</translation>
    </message>
    <message>
        <source>command %1</source>
        <translation>Befehl %1</translation>
    </message>
</context>
<context>
    <name>UpdaterDlg</name>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>%1 Version %2</source>
        <translation>%1 Version %2</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>%1, will be updated to %2</source>
        <translation>%1, wird aktualisiert auf %2</translation>
    </message>
    <message>
        <source>%1, being updated to %2</source>
        <translation>%1, wird gerade aktualisiert auf %2</translation>
    </message>
    <message>
        <source>%1, updated to %2</source>
        <translation>%1, aktualisiert auf %2</translation>
    </message>
    <message>
        <source>%1 has no firmware version</source>
        <translation>%1 hat keine Firmware-Version</translation>
    </message>
    <message>
        <source>%1 version %2</source>
        <translation>%1 Version %2</translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation>Fortschritt des Updates</translation>
    </message>
    <message>
        <source>Writes the new firmware to the KX40T.</source>
        <translation>Schreibt die neue Firmware in das KX40T.</translation>
    </message>
    <message>
        <source>Closes the window.</source>
        <translation>Schließt das Fenster.</translation>
    </message>
    <message>
        <source>Shows the program&apos;s version and copyright notice.</source>
        <translation>Zeigt die Version und den Urheberrechtshinweis des Programms.</translation>
    </message>
    <message>
        <source>Firm Updater</source>
        <translation>Firmware-Updater</translation>
    </message>
    <message>
        <source>Firmware Version</source>
        <translation>Firmware-Version</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über …</translation>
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
        <translation>Status</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
</context>
<context>
    <name>UserTexts</name>
    <message>
        <source>The KX40T is connected, but this user may not use it.</source>
        <translation>Das KX40T ist angeschlossen, aber dieser Benutzer darf es nicht verwenden.</translation>
    </message>
    <message>
        <source>The KX40T is connected, but another program is using it.</source>
        <translation>Das KX40T ist angeschlossen, aber ein anderes Programm verwendet es.</translation>
    </message>
    <message>
        <source>Close the other program (or the other copy of the updater) and try again.</source>
        <translation>Schließen Sie das andere Programm (oder den anderen Updater) und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Install the udev rule %1, which lets the user at the computer use it.
It comes with the kx40t-updater package; from a source build, copy
build/packaging/%1 to /etc/udev/rules.d/, then run
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos;
and plug the KX40T in again.</source>
        <translation>Installieren Sie die udev-Regel %1, die dem Benutzer am Computer den Zugriff erlaubt.
Sie gehört zum Paket kx40t-updater; bei einem Bau aus den Quellen kopieren Sie
build/packaging/%1 nach /etc/udev/rules.d/, führen dann
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos; aus
und schließen das KX40T erneut an.</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it,
and this program does not run in that session (a remote or background login).
Run the updater from the computer&apos;s own desktop session, or as root.</source>
        <translation>Die udev-Regel %1 erlaubt den Zugriff nur dem Benutzer an der eigenen Arbeitsfläche des Computers,
und dieses Programm läuft nicht in dieser Sitzung (eine entfernte oder Hintergrund-Anmeldung).
Starten Sie den Updater aus der Arbeitsflächen-Sitzung am Computer selbst oder als root.</translation>
    </message>
    <message>
        <source>The udev rule %1 is installed but has not yet taken effect for this KX40T.
Plug the KX40T in again, or run &apos;sudo udevadm trigger&apos;.</source>
        <translation>Die udev-Regel %1 ist installiert, wirkt aber für dieses KX40T noch nicht.
Schließen Sie das KX40T erneut an oder führen Sie &apos;sudo udevadm trigger&apos; aus.</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it.
Run the updater from the computer&apos;s own desktop session, or as root;
if that is where you are, plug the KX40T in again.</source>
        <translation>Die udev-Regel %1 erlaubt den Zugriff nur dem Benutzer an der eigenen Arbeitsfläche des Computers.
Starten Sie den Updater aus der Arbeitsflächen-Sitzung am Computer selbst oder als root;
wenn Sie genau dort sind, schließen Sie das KX40T erneut an.</translation>
    </message>
    <message>
        <source>Error: KX is not detected.
Please check the connection and reboot this software.</source>
        <translation>Fehler: KX wurde nicht erkannt.
Bitte prüfen Sie die Verbindung und starten Sie dieses Programm neu.</translation>
    </message>
    <message>
        <source>Please install Velmor Brackwell USB Driver.</source>
        <translation>Bitte installieren Sie den USB-Treiber von Velmor Brackwell.</translation>
    </message>
    <message>
        <source>The latest firmware is already installed.</source>
        <translation>Die neueste Firmware ist bereits installiert.</translation>
    </message>
    <message>
        <source>Error: Update failed.
Please check the connection and reboot this software,
Then try again.</source>
        <translation>Fehler: Das Update ist fehlgeschlagen.
Bitte prüfen Sie die Verbindung, starten Sie dieses Programm neu
und versuchen Sie es noch einmal.</translation>
    </message>
    <message>
        <source>Update is completed.</source>
        <translation>Das Update ist abgeschlossen.</translation>
    </message>
    <message>
        <source>Starting...</source>
        <translation>Wird gestartet …</translation>
    </message>
    <message>
        <source>Rebooting...</source>
        <translation>Neustart …</translation>
    </message>
    <message>
        <source>Executing...</source>
        <translation>Wird ausgeführt …</translation>
    </message>
    <message>
        <source> to be updated.</source>
        <translation> wird aktualisiert.</translation>
    </message>
    <message>
        <source> updating...</source>
        <translation> wird aktualisiert …</translation>
    </message>
    <message>
        <source> updated.</source>
        <translation> aktualisiert.</translation>
    </message>
    <message>
        <source>Searching Port...</source>
        <translation>Port wird gesucht …</translation>
    </message>
    <message>
        <source>Completed!</source>
        <translation>Fertig!</translation>
    </message>
    <message>
        <source>Please wait until the update process is complete.</source>
        <translation>Bitte warten Sie, bis das Update abgeschlossen ist.</translation>
    </message>
    <message>
        <source>Error: Update data is corrupted.</source>
        <translation>Fehler: Die Update-Daten sind beschädigt.</translation>
    </message>
    <message>
        <source>Firmware.ini not found.</source>
        <translation>Firmware.ini nicht gefunden.</translation>
    </message>
    <message>
        <source>Invalid FirmUpdater.ini.</source>
        <translation>FirmUpdater.ini ist ungültig.</translation>
    </message>
    <message>
        <source>Firmware written. Waiting for the interface to come back...</source>
        <translation>Firmware geschrieben. Warten auf die Rückmeldung des Interfaces …</translation>
    </message>
    <message>
        <source>The firmware was written, but the interface has not come back.
Please reconnect it and run this software again to confirm the update.</source>
        <translation>Die Firmware wurde geschrieben, aber das Interface hat sich nicht zurückgemeldet.
Bitte schließen Sie es erneut an und starten Sie dieses Programm noch einmal, um das Update zu bestätigen.</translation>
    </message>
    <message>
        <source>The computer&apos;s battery is too low (%1 %). Connect it to power and press Start again.</source>
        <translation>Der Akku des Computers ist zu schwach (%1 %). Schließen Sie den Computer ans Netz an und drücken Sie erneut „Starten“.</translation>
    </message>
    <message>
        <source>The computer runs on battery (%1 %); keep it connected to power until the update is complete.</source>
        <translation>Der Computer läuft mit Akku (%1 %); lassen Sie ihn am Netz, bis das Update abgeschlossen ist.</translation>
    </message>
    <message>
        <source>The details of this run are in %1</source>
        <translation>Die Einzelheiten dieses Laufs stehen in %1</translation>
    </message>
</context>
</TS>
