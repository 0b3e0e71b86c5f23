<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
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
        <translation>Utilisation : kx40t-updater [-r] [--trace]
       kx40t-updater --help | --version

%1 : la fenêtre qui affiche les versions du micrologiciel du KX40T connecté
et qui, sur « Démarrer », écrit le micrologiciel qu’elle contient dans chaque zone différente.

Options :
  -r          Lancer la mise à jour d’elle-même une fois les versions lues.
  --trace     Afficher la trace de débogage du moteur sur la sortie d’erreur.
  -h, --help  Afficher cette aide et quitter.
  --version   Afficher la version et quitter.

Environnement :
  KX40T_TRACE   défini et différent de 0 : comme --trace.
  KX40T_DRIVER  pilote USB : usb (par défaut), sim (un KX40T virtuel) ou none.
  KX40T_SIM, KX40T_SIM_CAPTURE, KX40T_SIM_STATE  réglages, capture des échanges et
                fichier d’état du KX40T virtuel.
  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM  où la fenêtre s’affiche.

Codes de sortie : 1 une fois la fenêtre fermée, quel que soit le résultat ; 0 lorsqu’une
autre copie tournait déjà (elle est mise au premier plan) et après --help ou --version ;
2 lorsqu’aucun affichage n’est disponible pour la fenêtre. SIGINT et SIGTERM arrêtent le
programme immédiatement, même pendant une mise à jour : fermez plutôt la fenêtre.</translation>
    </message>
    <message>
        <source>no X server answers on display %1</source>
        <translation>aucun serveur X ne répond sur l’affichage %1</translation>
    </message>
    <message>
        <source>no Wayland compositor answers on %1</source>
        <translation>aucun compositeur Wayland ne répond sur %1</translation>
    </message>
    <message>
        <source>no display to show the window on (DISPLAY is not set)</source>
        <translation>aucun affichage pour la fenêtre (DISPLAY n’est pas défini)</translation>
    </message>
    <message>
        <source>no display to show the window on (WAYLAND_DISPLAY is not set)</source>
        <translation>aucun affichage pour la fenêtre (WAYLAND_DISPLAY n’est pas défini)</translation>
    </message>
    <message>
        <source>no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)</source>
        <translation>aucun affichage pour la fenêtre (ni DISPLAY ni WAYLAND_DISPLAY ne sont définis)</translation>
    </message>
    <message>
        <source>%1; the command-line program kx40t-update needs none.</source>
        <translation>%1 ; le programme en ligne de commande kx40t-update n’en a pas besoin.</translation>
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
        <translation>%1 : écrit le micrologiciel intégré dans un KX40T connecté lorsqu’une zone diffère,
le redémarre et indique les nouvelles versions.

Codes de sortie : 0 l’appareil utilise le micrologiciel de l’image ; 1 la mise à jour a échoué ;
2 interface ou pilote introuvable, ou batterie trop faible ; 3 données de mise à jour corrompues ;
4 écrit, mais l’interface n’est pas revenue pour le confirmer ;
10 une mise à jour est disponible (--check) ; 64 erreur d’utilisation ;
128 + le signal (130, 143) lorsque SIGINT ou SIGTERM a mis fin à l’exécution.

SIGINT et SIGTERM arrêtent le programme immédiatement, sauf pendant l’écriture de
l’interface : le premier est alors refusé avec un avertissement, et le même signal
répété dans les 5 s arrête la mise à jour ; la prochaine exécution terminera l’interface.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Afficher cette aide et quitter.</translation>
    </message>
    <message>
        <source>Print the version and exit.</source>
        <translation>Afficher la version et quitter.</translation>
    </message>
    <message>
        <source>Only read and report the versions: exit 0 when current, 10 when an update is available.</source>
        <translation>Lire et indiquer les versions seulement : code 0 si à jour, 10 si une mise à jour est disponible.</translation>
    </message>
    <message>
        <source>USB driver to use: usb, sim or none (overrides KX40T_DRIVER).</source>
        <translation>Pilote USB à utiliser : usb, sim ou none (remplace KX40T_DRIVER).</translation>
    </message>
    <message>
        <source>Show the engine&apos;s debug trace on standard error.</source>
        <translation>Afficher la trace de débogage du moteur sur la sortie d’erreur.</translation>
    </message>
    <message>
        <source>Print one JSON object per line for each event instead of text.</source>
        <translation>Écrire un objet JSON par ligne pour chaque événement au lieu de texte.</translation>
    </message>
    <message>
        <source>List every connected KX40T (location, address, speed, serial, access) and exit.</source>
        <translation>Lister chaque KX40T connecté (emplacement, adresse, vitesse, numéro de série, accès) et quitter.</translation>
    </message>
    <message>
        <source>Update even when the computer runs on a battery below 10 %.</source>
        <translation>Mettre à jour même si l’ordinateur fonctionne sur une batterie sous 10 %.</translation>
    </message>
    <message>
        <source>Print the updates made on this account (with --json: as JSON lines) and exit.</source>
        <translation>Afficher les mises à jour faites depuis ce compte (avec --json : en lignes JSON) et quitter.</translation>
    </message>
    <message>
        <source>Update file to load (tests only).</source>
        <translation>Fichier de mise à jour à charger (tests uniquement).</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argument inattendu « %1 ».</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; given more than once.</source>
        <translation>Option « %1 » donnée plusieurs fois.</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; needs a location or a serial number.</source>
        <translation>L’option « device » demande un emplacement ou un numéro de série.</translation>
    </message>
    <message>
        <source>Unknown driver &apos;%1&apos; (expected usb, sim or none).</source>
        <translation>Pilote « %1 » inconnu (attendu : usb, sim ou none).</translation>
    </message>
    <message>
        <source>Option &apos;image&apos; needs a file name.</source>
        <translation>L’option « image » demande un nom de fichier.</translation>
    </message>
    <message>
        <source>No KX40T found.</source>
        <translation>Aucun KX40T trouvé.</translation>
    </message>
    <message>
        <source>LOCATION</source>
        <translation>EMPLACEMENT</translation>
    </message>
    <message>
        <source>ADDRESS</source>
        <translation>ADRESSE</translation>
    </message>
    <message>
        <source>SPEED</source>
        <translation>VITESSE</translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation>N° DE SÉRIE</translation>
    </message>
    <message>
        <source>ACCESS</source>
        <translation>ACCÈS</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>oui</translation>
    </message>
    <message>
        <source>no (see the udev rule in the manual)</source>
        <translation>non (voir la règle udev dans le manuel)</translation>
    </message>
    <message>
        <source>START (UTC)</source>
        <translation>DÉBUT (UTC)</translation>
    </message>
    <message>
        <source>FROM</source>
        <translation>DEPUIS</translation>
    </message>
    <message>
        <source>DEVICE</source>
        <translation>APPAREIL</translation>
    </message>
    <message>
        <source>RESULT</source>
        <translation>RÉSULTAT</translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation>SECONDES</translation>
    </message>
    <message>
        <source>SLEEP</source>
        <translation>VEILLE</translation>
    </message>
    <message>
        <source>VERSIONS</source>
        <translation>VERSIONS</translation>
    </message>
    <message>
        <source>No updates recorded in %1.</source>
        <translation>Aucune mise à jour enregistrée dans %1.</translation>
    </message>
    <message>
        <source>%1 %2%  %3 sector %4/%5  %6</source>
        <extracomment>%1 bar, %2 percent (padded), %3 area name, %4/%5 sector of sectors, %6 transfer rate</extracomment>
        <translation>%1 %2%  %3 secteur %4/%5  %6</translation>
    </message>
    <message>
        <source>%1 sector %2/%3 written  %4%  %5</source>
        <extracomment>%1 area name, %2/%3 sector of sectors, %4 percent (padded), %5 transfer rate</extracomment>
        <translation>%1 secteur %2/%3 écrit  %4%  %5</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(aucune)</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>Zone</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Appareil</translation>
    </message>
    <message>
        <source>Firmware versions:</source>
        <translation>Versions du micrologiciel :</translation>
    </message>
    <message>
        <source>Firmware versions after the update:</source>
        <translation>Versions du micrologiciel après la mise à jour :</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>the interface was not back a minute after the port search that follows its restart</source>
        <translation>l’interface n’était pas revenue une minute après la recherche de port qui suit son redémarrage</translation>
    </message>
    <message>
        <source>cannot load %1: %2</source>
        <translation>impossible de charger %1 : %2</translation>
    </message>
    <message>
        <source>Update stopped. The interface may not work until it is updated again;
run the updater again to finish the update.</source>
        <translation>Mise à jour arrêtée. L’interface risque de ne pas fonctionner avant une nouvelle mise à jour ;
relancez le programme de mise à jour pour la terminer.</translation>
    </message>
    <message>
        <source>stopped by signal %1 during the update</source>
        <translation>arrêté par le signal %1 pendant la mise à jour</translation>
    </message>
    <message>
        <source>interrupted by signal %1</source>
        <translation>interrompu par le signal %1</translation>
    </message>
    <message>
        <source>the interface was not found again</source>
        <translation>l’interface n’a pas été retrouvée</translation>
    </message>
    <message>
        <source>An earlier update did not finish; run the updater to complete it.</source>
        <translation>Une mise à jour précédente n’a pas abouti ; lancez le programme de mise à jour pour la terminer.</translation>
    </message>
    <message>
        <source>An earlier update did not finish; this run will complete it.</source>
        <translation>Une mise à jour précédente n’a pas abouti ; cette exécution va la terminer.</translation>
    </message>
    <message>
        <source>Update available: %1</source>
        <translation>Mise à jour disponible : %1</translation>
    </message>
    <message>
        <source>%1 not reported</source>
        <translation>%1 non signalée</translation>
    </message>
    <message>
        <source>%1 reports %2</source>
        <translation>%1 indique %2</translation>
    </message>
    <message>
        <source>after the restart: %1</source>
        <translation>après le redémarrage : %1</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>échec : %1</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>échec : %1 : %2</translation>
    </message>
    <message>
        <source>%1 (going on: --ignore-power)</source>
        <translation>%1 (on continue : --ignore-power)</translation>
    </message>
    <message>
        <source>Try &apos;kx40t-update --help&apos; for more information.</source>
        <translation>Essayez « kx40t-update --help » pour plus d’informations.</translation>
    </message>
    <message>
        <source>--image is only for the virtual KX40T (--driver sim)</source>
        <translation>--image est réservé au KX40T virtuel (--driver sim)</translation>
    </message>
    <message>
        <source>Update the KX40T at this location (as --list shows it, e.g. 1-4.2) or with this serial number; without it the first one found is used. A comma-separated list updates those KX40Ts at once, as --all does.</source>
        <translation>Mettre à jour le KX40T à cet emplacement (tel que --list l’affiche, p. ex. 1-4.2) ou portant ce numéro de série ; sans cette option, le premier trouvé est utilisé. Une liste séparée par des virgules met à jour ces KX40T en même temps, comme --all.</translation>
    </message>
    <message>
        <source>Update every KX40T connected at the start, all at once, and end with a table of what happened to each (with --check: report every one&apos;s versions). Exit 0 when every one runs the image&apos;s firmware, 1 when any failed, 2 when none was found.</source>
        <translation>Mettre à jour en même temps chaque KX40T connecté au démarrage, puis terminer par un tableau de ce qui est arrivé à chacun (avec --check : indiquer les versions de chacun). Code 0 si chacun exécute le micrologiciel de l’image, 1 si l’un a échoué, 2 si aucun n’a été trouvé.</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; has an empty item in &apos;%1&apos;.</source>
        <translation>L’option « device » contient un élément vide dans « %1 ».</translation>
    </message>
    <message>
        <source>Options &apos;all&apos; and &apos;device&apos; cannot be used together.</source>
        <translation>Les options « all » et « device » ne peuvent pas être utilisées ensemble.</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; cannot be used with &apos;%2&apos;.</source>
        <translation>L’option « %1 » ne peut pas être utilisée avec « %2 ».</translation>
    </message>
    <message>
        <source>the run for this KX40T crashed</source>
        <translation>l’exécution pour ce KX40T a planté</translation>
    </message>
    <message>
        <source>the run for this KX40T did not start: %1</source>
        <translation>l’exécution pour ce KX40T n’a pas démarré : %1</translation>
    </message>
    <message>
        <source>the run for this KX40T ended with exit code %1 and no result</source>
        <translation>l’exécution pour ce KX40T s’est terminée avec le code %1 et sans résultat</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>running</source>
        <translation>en cours</translation>
    </message>
    <message>
        <source>updated</source>
        <translation>mis à jour</translation>
    </message>
    <message>
        <source>current</source>
        <translation>à jour</translation>
    </message>
    <message>
        <source>update available</source>
        <translation>mise à jour disponible</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>arrêté</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>échec</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>échec : %1</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>DURÉE</translation>
    </message>
    <message>
        <source>ended: %1</source>
        <translation>terminé : %1</translation>
    </message>
    <message>
        <source>versions read</source>
        <translation>versions lues</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>en attente</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucun</translation>
    </message>
    <message>
        <source>No KX40T matches &quot;%1&quot;; connected: %2.</source>
        <translation>Aucun KX40T ne correspond à « %1 » ; connectés : %2.</translation>
    </message>
</context>
<context>
    <name>RequestNames</name>
    <message>
        <source>version read</source>
        <translation>lecture de la version</translation>
    </message>
    <message>
        <source>update mode entry</source>
        <translation>passage en mode mise à jour</translation>
    </message>
    <message>
        <source>port search</source>
        <translation>recherche de port</translation>
    </message>
    <message>
        <source>model name request</source>
        <translation>demande du nom de modèle</translation>
    </message>
    <message>
        <source>area header transfer</source>
        <translation>transfert de l’en-tête de zone</translation>
    </message>
    <message>
        <source>sector settings</source>
        <translation>réglages des secteurs</translation>
    </message>
    <message>
        <source>data block transfer</source>
        <translation>transfert d’un bloc de données</translation>
    </message>
    <message>
        <source>sector status</source>
        <translation>état du secteur</translation>
    </message>
    <message>
        <source>sector erase and write</source>
        <translation>effacement et écriture du secteur</translation>
    </message>
    <message>
        <source>area checksum</source>
        <translation>somme de contrôle de la zone</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>redémarrage</translation>
    </message>
    <message>
        <source>compound area header transfer</source>
        <translation>transfert de l’en-tête de zone composé</translation>
    </message>
    <message>
        <source>sector erase</source>
        <translation>effacement du secteur</translation>
    </message>
    <message>
        <source>sector write</source>
        <translation>écriture du secteur</translation>
    </message>
    <message>
        <source>command %1</source>
        <translation>commande %1</translation>
    </message>
</context>
<context>
    <name>UpdaterDlg</name>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>%1 Version %2</source>
        <translation>%1 version %2</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>%1, will be updated to %2</source>
        <translation>%1, sera mis à jour vers %2</translation>
    </message>
    <message>
        <source>%1, being updated to %2</source>
        <translation>%1, en cours de mise à jour vers %2</translation>
    </message>
    <message>
        <source>%1, updated to %2</source>
        <translation>%1, mis à jour vers %2</translation>
    </message>
    <message>
        <source>%1 has no firmware version</source>
        <translation>%1 n’a pas de version de micrologiciel</translation>
    </message>
    <message>
        <source>%1 version %2</source>
        <translation>%1 version %2</translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation>Progression de la mise à jour</translation>
    </message>
    <message>
        <source>Writes the new firmware to the KX40T.</source>
        <translation>Écrit le nouveau micrologiciel dans le KX40T.</translation>
    </message>
    <message>
        <source>Closes the window.</source>
        <translation>Ferme la fenêtre.</translation>
    </message>
    <message>
        <source>Shows the program&apos;s version and copyright notice.</source>
        <translation>Affiche la version du programme et la mention de copyright.</translation>
    </message>
    <message>
        <source>Firm Updater</source>
        <translation>Mise à jour du micrologiciel</translation>
    </message>
    <message>
        <source>Firmware Version</source>
        <translation>Version du micrologiciel</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>À propos…</translation>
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
        <translation>État</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrer</translation>
    </message>
</context>
<context>
    <name>UserTexts</name>
    <message>
        <source>The KX40T is connected, but this user may not use it.</source>
        <translation>Le KX40T est connecté, mais cet utilisateur n’a pas le droit de l’utiliser.</translation>
    </message>
    <message>
        <source>The KX40T is connected, but another program is using it.</source>
        <translation>Le KX40T est connecté, mais un autre programme l’utilise.</translation>
    </message>
    <message>
        <source>Close the other program (or the other copy of the updater) and try again.</source>
        <translation>Fermez l’autre programme (ou l’autre copie du programme de mise à jour) et réessayez.</translation>
    </message>
    <message>
        <source>Install the udev rule %1, which lets the user at the computer use it.
It comes with the kx40t-updater package; from a source build, copy
build/packaging/%1 to /etc/udev/rules.d/, then run
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos;
and plug the KX40T in again.</source>
        <translation>Installez la règle udev %1, qui permet à l’utilisateur devant l’ordinateur de l’utiliser.
Elle est fournie avec le paquet kx40t-updater ; depuis une compilation des sources, copiez
build/packaging/%1 dans /etc/udev/rules.d/, puis lancez
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos;
et rebranchez le KX40T.</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it,
and this program does not run in that session (a remote or background login).
Run the updater from the computer&apos;s own desktop session, or as root.</source>
        <translation>La règle udev %1 ne permet qu’à l’utilisateur du bureau de l’ordinateur lui-même de l’utiliser,
et ce programme ne tourne pas dans cette session (une connexion à distance ou en arrière-plan).
Lancez le programme de mise à jour depuis la session de bureau de l’ordinateur, ou en tant que root.</translation>
    </message>
    <message>
        <source>The udev rule %1 is installed but has not yet taken effect for this KX40T.
Plug the KX40T in again, or run &apos;sudo udevadm trigger&apos;.</source>
        <translation>La règle udev %1 est installée mais ne s’applique pas encore à ce KX40T.
Rebranchez le KX40T, ou lancez &apos;sudo udevadm trigger&apos;.</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it.
Run the updater from the computer&apos;s own desktop session, or as root;
if that is where you are, plug the KX40T in again.</source>
        <translation>La règle udev %1 ne permet qu’à l’utilisateur du bureau de l’ordinateur lui-même de l’utiliser.
Lancez le programme de mise à jour depuis la session de bureau de l’ordinateur, ou en tant que root ;
si c’est déjà le cas, rebranchez le KX40T.</translation>
    </message>
    <message>
        <source>Error: KX is not detected.
Please check the connection and reboot this software.</source>
        <translation>Erreur : le KX n’est pas détecté.
Vérifiez la connexion et redémarrez ce logiciel.</translation>
    </message>
    <message>
        <source>Please install Velmor Brackwell USB Driver.</source>
        <translation>Veuillez installer le pilote USB Velmor Brackwell.</translation>
    </message>
    <message>
        <source>The latest firmware is already installed.</source>
        <translation>Le micrologiciel le plus récent est déjà installé.</translation>
    </message>
    <message>
        <source>Error: Update failed.
Please check the connection and reboot this software,
Then try again.</source>
        <translation>Erreur : la mise à jour a échoué.
Vérifiez la connexion et redémarrez ce logiciel,
puis réessayez.</translation>
    </message>
    <message>
        <source>Update is completed.</source>
        <translation>La mise à jour est terminée.</translation>
    </message>
    <message>
        <source>Starting...</source>
        <translation>Démarrage…</translation>
    </message>
    <message>
        <source>Rebooting...</source>
        <translation>Redémarrage…</translation>
    </message>
    <message>
        <source>Executing...</source>
        <translation>Exécution…</translation>
    </message>
    <message>
        <source> to be updated.</source>
        <translation> à mettre à jour.</translation>
    </message>
    <message>
        <source> updating...</source>
        <translation> en cours…</translation>
    </message>
    <message>
        <source> updated.</source>
        <translation> mis à jour.</translation>
    </message>
    <message>
        <source>Searching Port...</source>
        <translation>Recherche du port…</translation>
    </message>
    <message>
        <source>Completed!</source>
        <translation>Terminé !</translation>
    </message>
    <message>
        <source>Please wait until the update process is complete.</source>
        <translation>Veuillez patienter jusqu’à la fin de la mise à jour.</translation>
    </message>
    <message>
        <source>Error: Update data is corrupted.</source>
        <translation>Erreur : les données de mise à jour sont corrompues.</translation>
    </message>
    <message>
        <source>Firmware.ini not found.</source>
        <translation>Firmware.ini introuvable.</translation>
    </message>
    <message>
        <source>Invalid FirmUpdater.ini.</source>
        <translation>FirmUpdater.ini non valide.</translation>
    </message>
    <message>
        <source>Firmware written. Waiting for the interface to come back...</source>
        <translation>Micrologiciel écrit. En attente du retour de l’interface…</translation>
    </message>
    <message>
        <source>The firmware was written, but the interface has not come back.
Please reconnect it and run this software again to confirm the update.</source>
        <translation>Le micrologiciel a été écrit, mais l’interface n’est pas revenue.
Rebranchez-la et relancez ce logiciel pour confirmer la mise à jour.</translation>
    </message>
    <message>
        <source>The computer&apos;s battery is too low (%1 %). Connect it to power and press Start again.</source>
        <translation>La batterie de l’ordinateur est trop faible (%1 %). Branchez-le sur le secteur et appuyez de nouveau sur Démarrer.</translation>
    </message>
    <message>
        <source>The computer runs on battery (%1 %); keep it connected to power until the update is complete.</source>
        <translation>L’ordinateur fonctionne sur batterie (%1 %) ; laissez-le branché sur le secteur jusqu’à la fin de la mise à jour.</translation>
    </message>
    <message>
        <source>The details of this run are in %1</source>
        <translation>Les détails de cette exécution se trouvent dans %1</translation>
    </message>
</context>
</TS>
