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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no X server answers on display %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no Wayland compositor answers on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no display to show the window on (DISPLAY is not set)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no display to show the window on (WAYLAND_DISPLAY is not set)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; the command-line program kx40t-update needs none.</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the version and exit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only read and report the versions: exit 0 when current, 10 when an update is available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB driver to use: usb, sim or none (overrides KX40T_DRIVER).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the engine&apos;s debug trace on standard error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print one JSON object per line for each event instead of text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List every connected KX40T (location, address, speed, serial, access) and exit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update the KX40T at this location (as --list shows it, e.g. 1-4.2) or with this serial
number; without it the first one found is used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update even when the computer runs on a battery below 10 %.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the updates made on this account (with --json: as JSON lines) and exit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update file to load (tests only).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; given more than once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Option &apos;device&apos; needs a location or a serial number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown driver &apos;%1&apos; (expected usb, sim or none).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Option &apos;image&apos; needs a file name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No KX40T found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LOCATION</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ADDRESS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SPEED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ACCESS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no (see the udev rule in the manual)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>START (UTC)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FROM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DEVICE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RESULT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SLEEP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VERSIONS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No updates recorded in %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2%  %3 sector %4/%5  %6</source>
        <extracomment>%1 bar, %2 percent (padded), %3 area name, %4/%5 sector of sectors, %6 transfer rate</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 sector %2/%3 written  %4%  %5</source>
        <extracomment>%1 area name, %2/%3 sector of sectors, %4 percent (padded), %5 transfer rate</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(none)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware versions:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware versions after the update:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the interface was not back a minute after the port search that follows its restart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot load %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update stopped. The interface may not work until it is updated again;
run the updater again to finish the update.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stopped by signal %1 during the update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>interrupted by signal %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the interface was not found again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An earlier update did not finish; run the updater to complete it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An earlier update did not finish; this run will complete it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update available: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 not reported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 reports %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>after the restart: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (going on: --ignore-power)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;kx40t-update --help&apos; for more information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--image is only for the virtual KX40T (--driver sim)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RequestNames</name>
    <message>
        <source>version read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>update mode entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>port search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>model name request</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>area header transfer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sector settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>data block transfer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sector status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sector erase and write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>area checksum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>restart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>compound area header transfer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sector erase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sector write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>command %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdaterDlg</name>
    <message>
        <source>About %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Version %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, will be updated to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, being updated to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, updated to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has no firmware version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 version %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writes the new firmware to the KX40T.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closes the window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows the program&apos;s version and copyright notice.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firm Updater</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Boot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Main</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sub</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserTexts</name>
    <message>
        <source>The KX40T is connected, but this user may not use it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The KX40T is connected, but another program is using it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the other program (or the other copy of the updater) and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install the udev rule %1, which lets the user at the computer use it.
It comes with the kx40t-updater package; from a source build, copy
build/packaging/%1 to /etc/udev/rules.d/, then run
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos;
and plug the KX40T in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it,
and this program does not run in that session (a remote or background login).
Run the updater from the computer&apos;s own desktop session, or as root.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The udev rule %1 is installed but has not yet taken effect for this KX40T.
Plug the KX40T in again, or run &apos;sudo udevadm trigger&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it.
Run the updater from the computer&apos;s own desktop session, or as root;
if that is where you are, plug the KX40T in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: KX is not detected.
Please check the connection and reboot this software.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please install Velmor Brackwell USB Driver.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The latest firmware is already installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: Update failed.
Please check the connection and reboot this software,
Then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update is completed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rebooting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Executing...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> to be updated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> updating...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> updated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Searching Port...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Completed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please wait until the update process is complete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: Update data is corrupted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware.ini not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid FirmUpdater.ini.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware written. Waiting for the interface to come back...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The firmware was written, but the interface has not come back.
Please reconnect it and run this software again to confirm the update.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The computer&apos;s battery is too low (%1 %). Connect it to power and press Start again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The computer runs on battery (%1 %); keep it connected to power until the update is complete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The details of this run are in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sleep and shutdown could not be held off during the update (%1).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
