<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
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

%1: la finestra che mostra le versioni del firmware del KX40T collegato
e, premendo Avvia, scrive il firmware che contiene in ogni area diversa.

Opzioni:
  -r          Avvia l&apos;aggiornamento da solo appena lette le versioni.
  --trace     Mostra la traccia di debug del motore sullo standard error.
  -h, --help  Mostra questo aiuto ed esce.
  --version   Stampa la versione ed esce.

Ambiente:
  KX40T_TRACE   impostata e diversa da 0: come --trace.
  KX40T_DRIVER  driver USB: usb (predefinito), sim (un KX40T virtuale) o none.
  KX40T_SIM, KX40T_SIM_CAPTURE, KX40T_SIM_STATE  impostazioni, cattura dei dati e
                file di stato del KX40T virtuale.
  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM  dove viene mostrata la finestra.

Codici di uscita: 1 dopo la chiusura della finestra, qualunque sia l&apos;esito; 0 quando un&apos;altra
copia era già in esecuzione (viene portata in primo piano) e dopo --help o --version;
2 quando non c&apos;è uno schermo su cui mostrare la finestra. SIGINT e SIGTERM terminano il
programma subito, anche durante un aggiornamento: chiudere invece la finestra.</translation>
    </message>
    <message>
        <source>no X server answers on display %1</source>
        <translation>nessun server X risponde sul display %1</translation>
    </message>
    <message>
        <source>no Wayland compositor answers on %1</source>
        <translation>nessun compositor Wayland risponde su %1</translation>
    </message>
    <message>
        <source>no display to show the window on (DISPLAY is not set)</source>
        <translation>nessuno schermo su cui mostrare la finestra (DISPLAY non è impostata)</translation>
    </message>
    <message>
        <source>no display to show the window on (WAYLAND_DISPLAY is not set)</source>
        <translation>nessuno schermo su cui mostrare la finestra (WAYLAND_DISPLAY non è impostata)</translation>
    </message>
    <message>
        <source>no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)</source>
        <translation>nessuno schermo su cui mostrare la finestra (né DISPLAY né WAYLAND_DISPLAY sono impostate)</translation>
    </message>
    <message>
        <source>%1; the command-line program kx40t-update needs none.</source>
        <translation>%1; il programma a riga di comando kx40t-update non ne ha bisogno.</translation>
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
        <translation>%1: scrive il firmware incorporato in un KX40T collegato quando un&apos;area è diversa,
lo riavvia e riporta le nuove versioni.

Codici di uscita: 0 il dispositivo usa il firmware dell&apos;immagine; 1 l&apos;aggiornamento non è riuscito;
2 interfaccia o driver non trovati, o batteria troppo scarica; 3 dati di aggiornamento danneggiati;
4 scritto, ma l&apos;interfaccia non è tornata a confermarlo;
10 è disponibile un aggiornamento (--check); 64 errore d&apos;uso;
128 + il segnale (130, 143) quando SIGINT o SIGTERM ha terminato l&apos;esecuzione.

SIGINT e SIGTERM terminano subito il programma, tranne mentre l&apos;interfaccia viene
scritta: allora il primo viene rifiutato con un avviso, e lo stesso segnale ripetuto
entro 5 s ferma l&apos;aggiornamento; la prossima esecuzione completerà l&apos;interfaccia.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Mostra questo aiuto ed esce.</translation>
    </message>
    <message>
        <source>Print the version and exit.</source>
        <translation>Stampa la versione ed esce.</translation>
    </message>
    <message>
        <source>Only read and report the versions: exit 0 when current, 10 when an update is available.</source>
        <translation>Legge e riporta solo le versioni: esce con 0 se aggiornato, 10 se è disponibile un aggiornamento.</translation>
    </message>
    <message>
        <source>USB driver to use: usb, sim or none (overrides KX40T_DRIVER).</source>
        <translation>Driver USB da usare: usb, sim o none (ha la precedenza su KX40T_DRIVER).</translation>
    </message>
    <message>
        <source>Show the engine&apos;s debug trace on standard error.</source>
        <translation>Mostra la traccia di debug del motore sullo standard error.</translation>
    </message>
    <message>
        <source>Print one JSON object per line for each event instead of text.</source>
        <translation>Stampa un oggetto JSON per riga per ogni evento invece del testo.</translation>
    </message>
    <message>
        <source>List every connected KX40T (location, address, speed, serial, access) and exit.</source>
        <translation>Elenca ogni KX40T collegato (posizione, indirizzo, velocità, numero di serie, accesso) ed esce.</translation>
    </message>
    <message>
        <source>Update even when the computer runs on a battery below 10 %.</source>
        <translation>Aggiorna anche se il computer funziona con la batteria sotto il 10 %.</translation>
    </message>
    <message>
        <source>Print the updates made on this account (with --json: as JSON lines) and exit.</source>
        <translation>Stampa gli aggiornamenti fatti da questo account (con --json: come righe JSON) ed esce.</translation>
    </message>
    <message>
        <source>Update file to load (tests only).</source>
        <translation>File di aggiornamento da caricare (solo per i test).</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argomento inatteso «%1».</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; given more than once.</source>
        <translation>Opzione «%1» indicata più di una volta.</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; needs a location or a serial number.</source>
        <translation>L&apos;opzione «device» richiede una posizione o un numero di serie.</translation>
    </message>
    <message>
        <source>Unknown driver &apos;%1&apos; (expected usb, sim or none).</source>
        <translation>Driver «%1» sconosciuto (atteso: usb, sim o none).</translation>
    </message>
    <message>
        <source>Option &apos;image&apos; needs a file name.</source>
        <translation>L&apos;opzione «image» richiede un nome di file.</translation>
    </message>
    <message>
        <source>No KX40T found.</source>
        <translation>Nessun KX40T trovato.</translation>
    </message>
    <message>
        <source>LOCATION</source>
        <translation>POSIZIONE</translation>
    </message>
    <message>
        <source>ADDRESS</source>
        <translation>INDIRIZZO</translation>
    </message>
    <message>
        <source>SPEED</source>
        <translation>VELOC.</translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation>N. DI SERIE</translation>
    </message>
    <message>
        <source>ACCESS</source>
        <translation>ACCESSO</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>sì</translation>
    </message>
    <message>
        <source>no (see the udev rule in the manual)</source>
        <translation>no (vedere la regola udev nel manuale)</translation>
    </message>
    <message>
        <source>START (UTC)</source>
        <translation>INIZIO (UTC)</translation>
    </message>
    <message>
        <source>FROM</source>
        <translation>DA</translation>
    </message>
    <message>
        <source>DEVICE</source>
        <translation>DISPOSITIVO</translation>
    </message>
    <message>
        <source>RESULT</source>
        <translation>ESITO</translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation>SECONDI</translation>
    </message>
    <message>
        <source>SLEEP</source>
        <translation>SOSPENSIONE</translation>
    </message>
    <message>
        <source>VERSIONS</source>
        <translation>VERSIONI</translation>
    </message>
    <message>
        <source>No updates recorded in %1.</source>
        <translation>Nessun aggiornamento registrato in %1.</translation>
    </message>
    <message>
        <source>%1 %2%  %3 sector %4/%5  %6</source>
        <extracomment>%1 bar, %2 percent (padded), %3 area name, %4/%5 sector of sectors, %6 transfer rate</extracomment>
        <translation>%1 %2%  %3 settore %4/%5  %6</translation>
    </message>
    <message>
        <source>%1 sector %2/%3 written  %4%  %5</source>
        <extracomment>%1 area name, %2/%3 sector of sectors, %4 percent (padded), %5 transfer rate</extracomment>
        <translation>%1 settore %2/%3 scritto  %4%  %5</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(nessuna)</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>Area</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Dispositivo</translation>
    </message>
    <message>
        <source>Firmware versions:</source>
        <translation>Versioni del firmware:</translation>
    </message>
    <message>
        <source>Firmware versions after the update:</source>
        <translation>Versioni del firmware dopo l&apos;aggiornamento:</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Immagine</translation>
    </message>
    <message>
        <source>the interface was not back a minute after the port search that follows its restart</source>
        <translation>l&apos;interfaccia non era tornata un minuto dopo la ricerca della porta che segue il suo riavvio</translation>
    </message>
    <message>
        <source>cannot load %1: %2</source>
        <translation>impossibile caricare %1: %2</translation>
    </message>
    <message>
        <source>Update stopped. The interface may not work until it is updated again;
run the updater again to finish the update.</source>
        <translation>Aggiornamento fermato. L&apos;interfaccia potrebbe non funzionare finché non viene aggiornata di nuovo;
eseguire di nuovo il programma di aggiornamento per completarlo.</translation>
    </message>
    <message>
        <source>stopped by signal %1 during the update</source>
        <translation>fermato dal segnale %1 durante l&apos;aggiornamento</translation>
    </message>
    <message>
        <source>interrupted by signal %1</source>
        <translation>interrotto dal segnale %1</translation>
    </message>
    <message>
        <source>the interface was not found again</source>
        <translation>l&apos;interfaccia non è stata ritrovata</translation>
    </message>
    <message>
        <source>An earlier update did not finish; run the updater to complete it.</source>
        <translation>Un aggiornamento precedente non è stato completato; eseguire il programma di aggiornamento per completarlo.</translation>
    </message>
    <message>
        <source>An earlier update did not finish; this run will complete it.</source>
        <translation>Un aggiornamento precedente non è stato completato; questa esecuzione lo completerà.</translation>
    </message>
    <message>
        <source>Update available: %1</source>
        <translation>Aggiornamento disponibile: %1</translation>
    </message>
    <message>
        <source>%1 not reported</source>
        <translation>%1 non riportata</translation>
    </message>
    <message>
        <source>%1 reports %2</source>
        <translation>%1 riporta %2</translation>
    </message>
    <message>
        <source>after the restart: %1</source>
        <translation>dopo il riavvio: %1</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>non riuscito: %1</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>non riuscito: %1: %2</translation>
    </message>
    <message>
        <source>%1 (going on: --ignore-power)</source>
        <translation>%1 (si prosegue: --ignore-power)</translation>
    </message>
    <message>
        <source>Try &apos;kx40t-update --help&apos; for more information.</source>
        <translation>Provare «kx40t-update --help» per maggiori informazioni.</translation>
    </message>
    <message>
        <source>--image is only for the virtual KX40T (--driver sim)</source>
        <translation>--image è solo per il KX40T virtuale (--driver sim)</translation>
    </message>
    <message>
        <source>Update the KX40T at this location (as --list shows it, e.g. 1-4.2) or with this serial number; without it the first one found is used. A comma-separated list updates those KX40Ts at once, as --all does.</source>
        <translation>Aggiorna il KX40T in questa posizione (come la mostra --list, p. es. 1-4.2) o con questo numero di serie; senza questa opzione si usa il primo trovato. Un elenco separato da virgole aggiorna quei KX40T contemporaneamente, come --all.</translation>
    </message>
    <message>
        <source>Update every KX40T connected at the start, all at once, and end with a table of what happened to each (with --check: report every one&apos;s versions). Exit 0 when every one runs the image&apos;s firmware, 1 when any failed, 2 when none was found.</source>
        <translation>Aggiorna contemporaneamente ogni KX40T collegato all&apos;avvio e termina con una tabella di cosa è successo a ciascuno (con --check: riporta le versioni di ciascuno). Esce con 0 se ognuno esegue il firmware dell&apos;immagine, 1 se uno non è riuscito, 2 se non ne è stato trovato nessuno.</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; has an empty item in &apos;%1&apos;.</source>
        <translation>L&apos;opzione «device» ha un elemento vuoto in «%1».</translation>
    </message>
    <message>
        <source>Options &apos;all&apos; and &apos;device&apos; cannot be used together.</source>
        <translation>Le opzioni «all» e «device» non possono essere usate insieme.</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; cannot be used with &apos;%2&apos;.</source>
        <translation>L&apos;opzione «%1» non può essere usata con «%2».</translation>
    </message>
    <message>
        <source>the run for this KX40T crashed</source>
        <translation>l&apos;esecuzione per questo KX40T si è bloccata</translation>
    </message>
    <message>
        <source>the run for this KX40T did not start: %1</source>
        <translation>l&apos;esecuzione per questo KX40T non è partita: %1</translation>
    </message>
    <message>
        <source>the run for this KX40T ended with exit code %1 and no result</source>
        <translation>l&apos;esecuzione per questo KX40T è terminata con il codice %1 e senza esito</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>running</source>
        <translation>in corso</translation>
    </message>
    <message>
        <source>updated</source>
        <translation>aggiornato</translation>
    </message>
    <message>
        <source>current</source>
        <translation>già aggiornato</translation>
    </message>
    <message>
        <source>update available</source>
        <translation>aggiornamento disponibile</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>fermato</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>non riuscito</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>non riuscito: %1</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>TEMPO</translation>
    </message>
    <message>
        <source>ended: %1</source>
        <translation>terminato: %1</translation>
    </message>
    <message>
        <source>versions read</source>
        <translation>versioni lette</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>in attesa</translation>
    </message>
    <message>
        <source>none</source>
        <translation>nessuno</translation>
    </message>
    <message>
        <source>No KX40T matches &quot;%1&quot;; connected: %2.</source>
        <translation>Nessun KX40T corrisponde a «%1»; collegati: %2.</translation>
    </message>
</context>
<context>
    <name>RequestNames</name>
    <message>
        <source>version read</source>
        <translation>lettura della versione</translation>
    </message>
    <message>
        <source>update mode entry</source>
        <translation>ingresso in modalità aggiornamento</translation>
    </message>
    <message>
        <source>port search</source>
        <translation>ricerca della porta</translation>
    </message>
    <message>
        <source>model name request</source>
        <translation>richiesta del nome del modello</translation>
    </message>
    <message>
        <source>area header transfer</source>
        <translation>invio dell&apos;intestazione dell&apos;area</translation>
    </message>
    <message>
        <source>sector settings</source>
        <translation>impostazioni dei settori</translation>
    </message>
    <message>
        <source>data block transfer</source>
        <translation>invio di un blocco di dati</translation>
    </message>
    <message>
        <source>sector status</source>
        <translation>stato del settore</translation>
    </message>
    <message>
        <source>sector erase and write</source>
        <translation>cancellazione e scrittura del settore</translation>
    </message>
    <message>
        <source>area checksum</source>
        <translation>checksum dell&apos;area</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>riavvio</translation>
    </message>
    <message>
        <source>compound area header transfer</source>
        <translation>invio dell&apos;intestazione composta dell&apos;area</translation>
    </message>
    <message>
        <source>sector erase</source>
        <translation>cancellazione del settore</translation>
    </message>
    <message>
        <source>sector write</source>
        <translation>scrittura del settore</translation>
    </message>
    <message>
        <source>command %1</source>
        <translation>comando %1</translation>
    </message>
</context>
<context>
    <name>UpdaterDlg</name>
    <message>
        <source>About %1</source>
        <translation>Informazioni su %1</translation>
    </message>
    <message>
        <source>%1 Version %2</source>
        <translation>%1 versione %2</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>%1, will be updated to %2</source>
        <translation>%1, sarà aggiornato a %2</translation>
    </message>
    <message>
        <source>%1, being updated to %2</source>
        <translation>%1, in aggiornamento a %2</translation>
    </message>
    <message>
        <source>%1, updated to %2</source>
        <translation>%1, aggiornato a %2</translation>
    </message>
    <message>
        <source>%1 has no firmware version</source>
        <translation>%1 non ha una versione del firmware</translation>
    </message>
    <message>
        <source>%1 version %2</source>
        <translation>%1 versione %2</translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation>Avanzamento dell&apos;aggiornamento</translation>
    </message>
    <message>
        <source>Writes the new firmware to the KX40T.</source>
        <translation>Scrive il nuovo firmware nel KX40T.</translation>
    </message>
    <message>
        <source>Closes the window.</source>
        <translation>Chiude la finestra.</translation>
    </message>
    <message>
        <source>Shows the program&apos;s version and copyright notice.</source>
        <translation>Mostra la versione del programma e la nota di copyright.</translation>
    </message>
    <message>
        <source>Firm Updater</source>
        <translation>Aggiornamento firmware</translation>
    </message>
    <message>
        <source>Firmware Version</source>
        <translation>Versione firmware</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Informazioni...</translation>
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
        <translation>Stato</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Avvia</translation>
    </message>
</context>
<context>
    <name>UserTexts</name>
    <message>
        <source>The KX40T is connected, but this user may not use it.</source>
        <translation>Il KX40T è collegato, ma questo utente non può usarlo.</translation>
    </message>
    <message>
        <source>The KX40T is connected, but another program is using it.</source>
        <translation>Il KX40T è collegato, ma un altro programma lo sta usando.</translation>
    </message>
    <message>
        <source>Close the other program (or the other copy of the updater) and try again.</source>
        <translation>Chiudere l&apos;altro programma (o l&apos;altra copia del programma di aggiornamento) e riprovare.</translation>
    </message>
    <message>
        <source>Install the udev rule %1, which lets the user at the computer use it.
It comes with the kx40t-updater package; from a source build, copy
build/packaging/%1 to /etc/udev/rules.d/, then run
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos;
and plug the KX40T in again.</source>
        <translation>Installare la regola udev %1, che permette di usarlo all&apos;utente davanti al computer.
È inclusa nel pacchetto kx40t-updater; da una compilazione dei sorgenti, copiare
build/packaging/%1 in /etc/udev/rules.d/, poi eseguire
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos;
e ricollegare il KX40T.</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it,
and this program does not run in that session (a remote or background login).
Run the updater from the computer&apos;s own desktop session, or as root.</source>
        <translation>La regola udev %1 permette di usarlo solo all&apos;utente del desktop del computer stesso,
e questo programma non è in esecuzione in quella sessione (un accesso remoto o in background).
Eseguire il programma di aggiornamento dalla sessione desktop del computer stesso, o come root.</translation>
    </message>
    <message>
        <source>The udev rule %1 is installed but has not yet taken effect for this KX40T.
Plug the KX40T in again, or run &apos;sudo udevadm trigger&apos;.</source>
        <translation>La regola udev %1 è installata ma non ha ancora effetto per questo KX40T.
Ricollegare il KX40T, o eseguire &apos;sudo udevadm trigger&apos;.</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it.
Run the updater from the computer&apos;s own desktop session, or as root;
if that is where you are, plug the KX40T in again.</source>
        <translation>La regola udev %1 permette di usarlo solo all&apos;utente del desktop del computer stesso.
Eseguire il programma di aggiornamento dalla sessione desktop del computer stesso, o come root;
se è già lì, ricollegare il KX40T.</translation>
    </message>
    <message>
        <source>Error: KX is not detected.
Please check the connection and reboot this software.</source>
        <translation>Errore: KX non rilevato.
Controllare il collegamento e riavviare questo programma.</translation>
    </message>
    <message>
        <source>Please install Velmor Brackwell USB Driver.</source>
        <translation>Installare il driver USB Velmor Brackwell.</translation>
    </message>
    <message>
        <source>The latest firmware is already installed.</source>
        <translation>Il firmware più recente è già installato.</translation>
    </message>
    <message>
        <source>Error: Update failed.
Please check the connection and reboot this software,
Then try again.</source>
        <translation>Errore: aggiornamento non riuscito.
Controllare il collegamento e riavviare questo programma,
poi riprovare.</translation>
    </message>
    <message>
        <source>Update is completed.</source>
        <translation>Aggiornamento completato.</translation>
    </message>
    <message>
        <source>Starting...</source>
        <translation>Avvio...</translation>
    </message>
    <message>
        <source>Rebooting...</source>
        <translation>Riavvio...</translation>
    </message>
    <message>
        <source>Executing...</source>
        <translation>In esecuzione...</translation>
    </message>
    <message>
        <source> to be updated.</source>
        <translation> da aggiornare.</translation>
    </message>
    <message>
        <source> updating...</source>
        <translation> in aggiornamento...</translation>
    </message>
    <message>
        <source> updated.</source>
        <translation> aggiornato.</translation>
    </message>
    <message>
        <source>Searching Port...</source>
        <translation>Ricerca della porta...</translation>
    </message>
    <message>
        <source>Completed!</source>
        <translation>Completato!</translation>
    </message>
    <message>
        <source>Please wait until the update process is complete.</source>
        <translation>Attendere il completamento dell&apos;aggiornamento.</translation>
    </message>
    <message>
        <source>Error: Update data is corrupted.</source>
        <translation>Errore: i dati di aggiornamento sono danneggiati.</translation>
    </message>
    <message>
        <source>Firmware.ini not found.</source>
        <translation>Firmware.ini non trovato.</translation>
    </message>
    <message>
        <source>Invalid FirmUpdater.ini.</source>
        <translation>FirmUpdater.ini non valido.</translation>
    </message>
    <message>
        <source>Firmware written. Waiting for the interface to come back...</source>
        <translation>Firmware scritto. In attesa che l&apos;interfaccia torni...</translation>
    </message>
    <message>
        <source>The firmware was written, but the interface has not come back.
Please reconnect it and run this software again to confirm the update.</source>
        <translation>Il firmware è stato scritto, ma l&apos;interfaccia non è tornata.
Ricollegarla ed eseguire di nuovo questo programma per confermare l&apos;aggiornamento.</translation>
    </message>
    <message>
        <source>The computer&apos;s battery is too low (%1 %). Connect it to power and press Start again.</source>
        <translation>La batteria del computer è troppo scarica (%1 %). Collegarlo alla corrente e premere di nuovo Avvia.</translation>
    </message>
    <message>
        <source>The computer runs on battery (%1 %); keep it connected to power until the update is complete.</source>
        <translation>Il computer funziona a batteria (%1 %); tenerlo collegato alla corrente fino al completamento dell&apos;aggiornamento.</translation>
    </message>
    <message>
        <source>The details of this run are in %1</source>
        <translation>I dettagli di questa esecuzione sono in %1</translation>
    </message>
</context>
</TS>
