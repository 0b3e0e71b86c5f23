<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko">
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
        <translation>사용법: kx40t-updater [-r] [--trace]
        kx40t-updater --help | --version

%1: 연결된 KX40T의 펌웨어 버전을 보여 주고,
[시작]을 누르면 내장 펌웨어를 버전이 다른 모든 영역에 기록하는 창입니다.

옵션:
  -r          버전을 읽은 뒤 업데이트를 자동으로 시작합니다.
  --trace     엔진의 디버그 추적을 표준 오류에 표시합니다.
  -h, --help  이 도움말을 표시하고 종료합니다.
  --version   버전을 출력하고 종료합니다.

환경 변수:
  KX40T_TRACE   설정되어 있고 0이 아니면: --trace와 같습니다.
  KX40T_DRIVER  USB 드라이버: usb(기본값), sim(가상 KX40T) 또는 none.
  KX40T_SIM, KX40T_SIM_CAPTURE, KX40T_SIM_STATE  가상 KX40T의 설정, 통신 기록,
                상태 파일.
  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM  창이 표시되는 곳.

종료 코드: 1 창을 닫은 뒤(결과와 관계없이); 0 다른 사본이 이미 실행 중일 때(그 창이
앞으로 나옵니다)와 --help 또는 --version 뒤; 2 창을 표시할 디스플레이가 없을 때.
SIGINT와 SIGTERM은 업데이트 중이라도 프로그램을 즉시 종료합니다. 대신 창을 닫으십시오.</translation>
    </message>
    <message>
        <source>no X server answers on display %1</source>
        <translation>디스플레이 %1에서 응답하는 X 서버가 없습니다</translation>
    </message>
    <message>
        <source>no Wayland compositor answers on %1</source>
        <translation>%1에서 응답하는 Wayland 컴포지터가 없습니다</translation>
    </message>
    <message>
        <source>no display to show the window on (DISPLAY is not set)</source>
        <translation>창을 표시할 디스플레이가 없습니다(DISPLAY가 설정되지 않음)</translation>
    </message>
    <message>
        <source>no display to show the window on (WAYLAND_DISPLAY is not set)</source>
        <translation>창을 표시할 디스플레이가 없습니다(WAYLAND_DISPLAY가 설정되지 않음)</translation>
    </message>
    <message>
        <source>no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)</source>
        <translation>창을 표시할 디스플레이가 없습니다(DISPLAY와 WAYLAND_DISPLAY 모두 설정되지 않음)</translation>
    </message>
    <message>
        <source>%1; the command-line program kx40t-update needs none.</source>
        <translation>%1; 명령줄 프로그램 kx40t-update는 디스플레이가 필요 없습니다.</translation>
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
        <translation>%1: 연결된 KX40T의 영역이 다르면 내장 펌웨어를 기록하고,
다시 시작한 뒤 새 버전을 알려 줍니다.

종료 코드: 0 장치가 이미지의 펌웨어로 동작 중; 1 업데이트 실패;
2 인터페이스나 드라이버를 찾지 못함, 또는 배터리 부족; 3 업데이트 데이터 손상;
4 기록했지만 확인을 위해 인터페이스가 돌아오지 않음;
10 업데이트 있음(--check); 64 사용법 오류;
128 + 신호 번호(130, 143) SIGINT나 SIGTERM으로 실행이 끝났을 때.

SIGINT와 SIGTERM은 프로그램을 즉시 종료합니다. 단, 인터페이스에 기록하는 동안에는
첫 신호를 알림과 함께 거부하고, 5초 안에 같은 신호가 다시 오면 업데이트를
중지합니다. 인터페이스는 다음 실행에서 마무리됩니다.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>이 도움말을 표시하고 종료합니다.</translation>
    </message>
    <message>
        <source>Print the version and exit.</source>
        <translation>버전을 출력하고 종료합니다.</translation>
    </message>
    <message>
        <source>Only read and report the versions: exit 0 when current, 10 when an update is available.</source>
        <translation>버전만 읽어서 알려 줍니다: 최신이면 0, 업데이트가 있으면 10으로 종료합니다.</translation>
    </message>
    <message>
        <source>USB driver to use: usb, sim or none (overrides KX40T_DRIVER).</source>
        <translation>사용할 USB 드라이버: usb, sim 또는 none(KX40T_DRIVER보다 우선).</translation>
    </message>
    <message>
        <source>Show the engine&apos;s debug trace on standard error.</source>
        <translation>엔진의 디버그 추적을 표준 오류에 표시합니다.</translation>
    </message>
    <message>
        <source>Print one JSON object per line for each event instead of text.</source>
        <translation>텍스트 대신 이벤트마다 한 줄에 JSON 객체 하나를 출력합니다.</translation>
    </message>
    <message>
        <source>List every connected KX40T (location, address, speed, serial, access) and exit.</source>
        <translation>연결된 모든 KX40T(위치, 주소, 속도, 일련번호, 접근 권한)를 나열하고 종료합니다.</translation>
    </message>
    <message>
        <source>Update even when the computer runs on a battery below 10 %.</source>
        <translation>컴퓨터가 10 % 미만의 배터리로 동작 중이어도 업데이트합니다.</translation>
    </message>
    <message>
        <source>Print the updates made on this account (with --json: as JSON lines) and exit.</source>
        <translation>이 계정에서 한 업데이트를 출력하고(--json과 함께: JSON 줄로) 종료합니다.</translation>
    </message>
    <message>
        <source>Update file to load (tests only).</source>
        <translation>불러올 업데이트 파일(테스트 전용).</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>예상하지 못한 인수 &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; given more than once.</source>
        <translation>옵션 &apos;%1&apos;이(가) 두 번 이상 지정되었습니다.</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; needs a location or a serial number.</source>
        <translation>옵션 &apos;device&apos;에는 위치나 일련번호가 필요합니다.</translation>
    </message>
    <message>
        <source>Unknown driver &apos;%1&apos; (expected usb, sim or none).</source>
        <translation>알 수 없는 드라이버 &apos;%1&apos;(usb, sim 또는 none이어야 함).</translation>
    </message>
    <message>
        <source>Option &apos;image&apos; needs a file name.</source>
        <translation>옵션 &apos;image&apos;에는 파일 이름이 필요합니다.</translation>
    </message>
    <message>
        <source>No KX40T found.</source>
        <translation>KX40T를 찾지 못했습니다.</translation>
    </message>
    <message>
        <source>LOCATION</source>
        <translation>위치</translation>
    </message>
    <message>
        <source>ADDRESS</source>
        <translation>주소</translation>
    </message>
    <message>
        <source>SPEED</source>
        <translation>속도</translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation>일련번호</translation>
    </message>
    <message>
        <source>ACCESS</source>
        <translation>접근</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>예</translation>
    </message>
    <message>
        <source>no (see the udev rule in the manual)</source>
        <translation>아니요(설명서의 udev 규칙 참조)</translation>
    </message>
    <message>
        <source>START (UTC)</source>
        <translation>시작(UTC)</translation>
    </message>
    <message>
        <source>FROM</source>
        <translation>실행 위치</translation>
    </message>
    <message>
        <source>DEVICE</source>
        <translation>장치</translation>
    </message>
    <message>
        <source>RESULT</source>
        <translation>결과</translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation>초</translation>
    </message>
    <message>
        <source>SLEEP</source>
        <translation>절전</translation>
    </message>
    <message>
        <source>VERSIONS</source>
        <translation>버전</translation>
    </message>
    <message>
        <source>No updates recorded in %1.</source>
        <translation>%1에 기록된 업데이트가 없습니다.</translation>
    </message>
    <message>
        <source>%1 %2%  %3 sector %4/%5  %6</source>
        <extracomment>%1 bar, %2 percent (padded), %3 area name, %4/%5 sector of sectors, %6 transfer rate</extracomment>
        <translation>%1 %2%  %3 섹터 %4/%5  %6</translation>
    </message>
    <message>
        <source>%1 sector %2/%3 written  %4%  %5</source>
        <extracomment>%1 area name, %2/%3 sector of sectors, %4 percent (padded), %5 transfer rate</extracomment>
        <translation>%1 섹터 %2/%3 기록됨  %4%  %5</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(없음)</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>영역</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>장치</translation>
    </message>
    <message>
        <source>Firmware versions:</source>
        <translation>펌웨어 버전:</translation>
    </message>
    <message>
        <source>Firmware versions after the update:</source>
        <translation>업데이트 후 펌웨어 버전:</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>이미지</translation>
    </message>
    <message>
        <source>the interface was not back a minute after the port search that follows its restart</source>
        <translation>다시 시작 후 포트 검색에서 1분이 지나도 인터페이스가 돌아오지 않았습니다</translation>
    </message>
    <message>
        <source>cannot load %1: %2</source>
        <translation>%1을(를) 불러올 수 없습니다: %2</translation>
    </message>
    <message>
        <source>Update stopped. The interface may not work until it is updated again;
run the updater again to finish the update.</source>
        <translation>업데이트를 중지했습니다. 다시 업데이트할 때까지 인터페이스가 작동하지 않을 수 있습니다.
업데이터를 다시 실행하여 업데이트를 마치십시오.</translation>
    </message>
    <message>
        <source>stopped by signal %1 during the update</source>
        <translation>업데이트 중 신호 %1(으)로 중지됨</translation>
    </message>
    <message>
        <source>interrupted by signal %1</source>
        <translation>신호 %1(으)로 중단됨</translation>
    </message>
    <message>
        <source>the interface was not found again</source>
        <translation>인터페이스를 다시 찾지 못했습니다</translation>
    </message>
    <message>
        <source>An earlier update did not finish; run the updater to complete it.</source>
        <translation>이전 업데이트가 끝나지 않았습니다. 업데이터를 실행하여 마치십시오.</translation>
    </message>
    <message>
        <source>An earlier update did not finish; this run will complete it.</source>
        <translation>이전 업데이트가 끝나지 않았습니다. 이번 실행에서 마칩니다.</translation>
    </message>
    <message>
        <source>Update available: %1</source>
        <translation>업데이트 있음: %1</translation>
    </message>
    <message>
        <source>%1 not reported</source>
        <translation>%1 보고 없음</translation>
    </message>
    <message>
        <source>%1 reports %2</source>
        <translation>%1 보고 버전 %2</translation>
    </message>
    <message>
        <source>after the restart: %1</source>
        <translation>다시 시작 후: %1</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 실패</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 실패: %2</translation>
    </message>
    <message>
        <source>%1 (going on: --ignore-power)</source>
        <translation>%1 (--ignore-power로 계속 진행)</translation>
    </message>
    <message>
        <source>Try &apos;kx40t-update --help&apos; for more information.</source>
        <translation>자세한 내용은 &apos;kx40t-update --help&apos;를 실행하십시오.</translation>
    </message>
    <message>
        <source>--image is only for the virtual KX40T (--driver sim)</source>
        <translation>--image는 가상 KX40T(--driver sim) 전용입니다</translation>
    </message>
    <message>
        <source>Update the KX40T at this location (as --list shows it, e.g. 1-4.2) or with this serial number; without it the first one found is used. A comma-separated list updates those KX40Ts at once, as --all does.</source>
        <translation>이 위치(--list에 표시된 대로, 예: 1-4.2)에 있거나 이 일련번호를 가진 KX40T를 업데이트합니다. 지정하지 않으면 처음 찾은 장치를 사용합니다. 쉼표로 구분한 목록을 주면 --all처럼 그 KX40T들을 동시에 업데이트합니다.</translation>
    </message>
    <message>
        <source>Update every KX40T connected at the start, all at once, and end with a table of what happened to each (with --check: report every one&apos;s versions). Exit 0 when every one runs the image&apos;s firmware, 1 when any failed, 2 when none was found.</source>
        <translation>시작할 때 연결된 모든 KX40T를 동시에 업데이트하고, 마지막에 각 장치의 결과를 표로 보여 줍니다(--check와 함께: 모든 장치의 버전을 알려 줌). 모든 장치가 이미지의 펌웨어로 작동하면 0, 실패한 장치가 있으면 1, 하나도 찾지 못하면 2로 종료합니다.</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; has an empty item in &apos;%1&apos;.</source>
        <translation>옵션 &apos;device&apos;의 &apos;%1&apos;에 빈 항목이 있습니다.</translation>
    </message>
    <message>
        <source>Options &apos;all&apos; and &apos;device&apos; cannot be used together.</source>
        <translation>옵션 &apos;all&apos;과 &apos;device&apos;는 함께 사용할 수 없습니다.</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; cannot be used with &apos;%2&apos;.</source>
        <translation>옵션 &apos;%1&apos;은(는) &apos;%2&apos;와(과) 함께 사용할 수 없습니다.</translation>
    </message>
    <message>
        <source>the run for this KX40T crashed</source>
        <translation>이 KX40T의 실행이 비정상 종료되었습니다</translation>
    </message>
    <message>
        <source>the run for this KX40T did not start: %1</source>
        <translation>이 KX40T의 실행을 시작하지 못했습니다: %1</translation>
    </message>
    <message>
        <source>the run for this KX40T ended with exit code %1 and no result</source>
        <translation>이 KX40T의 실행이 종료 코드 %1(으)로 끝났고 결과가 없습니다</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1초</translation>
    </message>
    <message>
        <source>running</source>
        <translation>실행 중</translation>
    </message>
    <message>
        <source>updated</source>
        <translation>업데이트됨</translation>
    </message>
    <message>
        <source>current</source>
        <translation>최신</translation>
    </message>
    <message>
        <source>update available</source>
        <translation>업데이트 있음</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>중지됨</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>실패</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>실패: %1</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>시간</translation>
    </message>
    <message>
        <source>ended: %1</source>
        <translation>종료: %1</translation>
    </message>
    <message>
        <source>versions read</source>
        <translation>버전 읽음</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>대기 중</translation>
    </message>
    <message>
        <source>none</source>
        <translation>없음</translation>
    </message>
    <message>
        <source>No KX40T matches &quot;%1&quot;; connected: %2.</source>
        <translation>&apos;%1&apos;과(와) 일치하는 KX40T가 없습니다. 연결됨: %2.</translation>
    </message>
</context>
<context>
    <name>RequestNames</name>
    <message>
        <source>version read</source>
        <translation>버전 읽기</translation>
    </message>
    <message>
        <source>update mode entry</source>
        <translation>업데이트 모드 진입</translation>
    </message>
    <message>
        <source>port search</source>
        <translation>포트 검색</translation>
    </message>
    <message>
        <source>model name request</source>
        <translation>모델 이름 요청</translation>
    </message>
    <message>
        <source>area header transfer</source>
        <translation>영역 헤더 전송</translation>
    </message>
    <message>
        <source>sector settings</source>
        <translation>섹터 설정</translation>
    </message>
    <message>
        <source>data block transfer</source>
        <translation>데이터 블록 전송</translation>
    </message>
    <message>
        <source>sector status</source>
        <translation>섹터 상태</translation>
    </message>
    <message>
        <source>sector erase and write</source>
        <translation>섹터 지우기 및 기록</translation>
    </message>
    <message>
        <source>area checksum</source>
        <translation>영역 체크섬</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>다시 시작</translation>
    </message>
    <message>
        <source>compound area header transfer</source>
        <translation>복합 영역 헤더 전송</translation>
    </message>
    <message>
        <source>sector erase</source>
        <translation>섹터 지우기</translation>
    </message>
    <message>
        <source>sector write</source>
        <translation>섹터 기록</translation>
    </message>
    <message>
        <source>command %1</source>
        <translation>명령 %1</translation>
    </message>
</context>
<context>
    <name>UpdaterDlg</name>
    <message>
        <source>About %1</source>
        <translation>%1 정보</translation>
    </message>
    <message>
        <source>%1 Version %2</source>
        <translation>%1 버전 %2</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>%1, will be updated to %2</source>
        <translation>%1, %2(으)로 업데이트 예정</translation>
    </message>
    <message>
        <source>%1, being updated to %2</source>
        <translation>%1, %2(으)로 업데이트 중</translation>
    </message>
    <message>
        <source>%1, updated to %2</source>
        <translation>%1, %2(으)로 업데이트됨</translation>
    </message>
    <message>
        <source>%1 has no firmware version</source>
        <translation>%1 펌웨어 버전 없음</translation>
    </message>
    <message>
        <source>%1 version %2</source>
        <translation>%1 버전 %2</translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation>업데이트 진행률</translation>
    </message>
    <message>
        <source>Writes the new firmware to the KX40T.</source>
        <translation>새 펌웨어를 KX40T에 기록합니다.</translation>
    </message>
    <message>
        <source>Closes the window.</source>
        <translation>창을 닫습니다.</translation>
    </message>
    <message>
        <source>Shows the program&apos;s version and copyright notice.</source>
        <translation>프로그램 버전과 저작권 고지를 표시합니다.</translation>
    </message>
    <message>
        <source>Firm Updater</source>
        <translation>펌웨어 업데이터</translation>
    </message>
    <message>
        <source>Firmware Version</source>
        <translation>펌웨어 버전</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>정보...</translation>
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
        <translation>상태</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>시작</translation>
    </message>
</context>
<context>
    <name>UserTexts</name>
    <message>
        <source>The KX40T is connected, but this user may not use it.</source>
        <translation>KX40T가 연결되어 있지만 이 사용자는 사용할 수 없습니다.</translation>
    </message>
    <message>
        <source>The KX40T is connected, but another program is using it.</source>
        <translation>KX40T가 연결되어 있지만 다른 프로그램이 사용 중입니다.</translation>
    </message>
    <message>
        <source>Close the other program (or the other copy of the updater) and try again.</source>
        <translation>다른 프로그램(또는 다른 업데이터)을 닫고 다시 시도하십시오.</translation>
    </message>
    <message>
        <source>Install the udev rule %1, which lets the user at the computer use it.
It comes with the kx40t-updater package; from a source build, copy
build/packaging/%1 to /etc/udev/rules.d/, then run
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos;
and plug the KX40T in again.</source>
        <translation>udev 규칙 %1을(를) 설치하십시오. 컴퓨터 앞에 있는 사용자가 사용할 수 있게 해 줍니다.
이 규칙은 kx40t-updater 패키지에 들어 있습니다. 소스에서 빌드했다면
build/packaging/%1을(를) /etc/udev/rules.d/에 복사한 다음
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos;를 실행하고
KX40T를 다시 연결하십시오.</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it,
and this program does not run in that session (a remote or background login).
Run the updater from the computer&apos;s own desktop session, or as root.</source>
        <translation>udev 규칙 %1은(는) 컴퓨터 자체 데스크톱의 사용자만 사용할 수 있게 하는데,
이 프로그램은 그 세션에서 실행되고 있지 않습니다(원격 또는 백그라운드 로그인).
업데이터를 컴퓨터 자체의 데스크톱 세션에서 실행하거나 root로 실행하십시오.</translation>
    </message>
    <message>
        <source>The udev rule %1 is installed but has not yet taken effect for this KX40T.
Plug the KX40T in again, or run &apos;sudo udevadm trigger&apos;.</source>
        <translation>udev 규칙 %1이(가) 설치되어 있지만 이 KX40T에는 아직 적용되지 않았습니다.
KX40T를 다시 연결하거나 &apos;sudo udevadm trigger&apos;를 실행하십시오.</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it.
Run the updater from the computer&apos;s own desktop session, or as root;
if that is where you are, plug the KX40T in again.</source>
        <translation>udev 규칙 %1은(는) 컴퓨터 자체 데스크톱의 사용자만 사용할 수 있게 합니다.
업데이터를 컴퓨터 자체의 데스크톱 세션에서 실행하거나 root로 실행하십시오.
이미 그렇게 하고 있다면 KX40T를 다시 연결하십시오.</translation>
    </message>
    <message>
        <source>Error: KX is not detected.
Please check the connection and reboot this software.</source>
        <translation>오류: KX가 감지되지 않습니다.
연결을 확인하고 이 소프트웨어를 다시 시작하십시오.</translation>
    </message>
    <message>
        <source>Please install Velmor Brackwell USB Driver.</source>
        <translation>Velmor Brackwell USB 드라이버를 설치하십시오.</translation>
    </message>
    <message>
        <source>The latest firmware is already installed.</source>
        <translation>최신 펌웨어가 이미 설치되어 있습니다.</translation>
    </message>
    <message>
        <source>Error: Update failed.
Please check the connection and reboot this software,
Then try again.</source>
        <translation>오류: 업데이트에 실패했습니다.
연결을 확인하고 이 소프트웨어를 다시 시작한 뒤
다시 시도하십시오.</translation>
    </message>
    <message>
        <source>Update is completed.</source>
        <translation>업데이트가 완료되었습니다.</translation>
    </message>
    <message>
        <source>Starting...</source>
        <translation>시작하는 중...</translation>
    </message>
    <message>
        <source>Rebooting...</source>
        <translation>다시 시작하는 중...</translation>
    </message>
    <message>
        <source>Executing...</source>
        <translation>실행하는 중...</translation>
    </message>
    <message>
        <source> to be updated.</source>
        <translation> (업데이트 대상)</translation>
    </message>
    <message>
        <source> updating...</source>
        <translation> 업데이트 중...</translation>
    </message>
    <message>
        <source> updated.</source>
        <translation> 업데이트됨.</translation>
    </message>
    <message>
        <source>Searching Port...</source>
        <translation>포트를 찾는 중...</translation>
    </message>
    <message>
        <source>Completed!</source>
        <translation>완료!</translation>
    </message>
    <message>
        <source>Please wait until the update process is complete.</source>
        <translation>업데이트가 끝날 때까지 기다려 주십시오.</translation>
    </message>
    <message>
        <source>Error: Update data is corrupted.</source>
        <translation>오류: 업데이트 데이터가 손상되었습니다.</translation>
    </message>
    <message>
        <source>Firmware.ini not found.</source>
        <translation>Firmware.ini를 찾을 수 없습니다.</translation>
    </message>
    <message>
        <source>Invalid FirmUpdater.ini.</source>
        <translation>FirmUpdater.ini가 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>Firmware written. Waiting for the interface to come back...</source>
        <translation>펌웨어를 기록했습니다. 인터페이스가 돌아오기를 기다리는 중...</translation>
    </message>
    <message>
        <source>The firmware was written, but the interface has not come back.
Please reconnect it and run this software again to confirm the update.</source>
        <translation>펌웨어는 기록되었지만 인터페이스가 돌아오지 않았습니다.
다시 연결한 뒤 이 소프트웨어를 다시 실행하여 업데이트를 확인하십시오.</translation>
    </message>
    <message>
        <source>The computer&apos;s battery is too low (%1 %). Connect it to power and press Start again.</source>
        <translation>컴퓨터의 배터리가 너무 부족합니다(%1 %). 전원에 연결한 뒤 [시작]을 다시 누르십시오.</translation>
    </message>
    <message>
        <source>The computer runs on battery (%1 %); keep it connected to power until the update is complete.</source>
        <translation>컴퓨터가 배터리로 동작 중입니다(%1 %). 업데이트가 끝날 때까지 전원에 연결해 두십시오.</translation>
    </message>
    <message>
        <source>The details of this run are in %1</source>
        <translation>이 실행의 자세한 내용은 %1에 있습니다</translation>
    </message>
</context>
</TS>
