<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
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
        <translation>使い方: kx40t-updater [-r] [--trace]
        kx40t-updater --help | --version

%1: 接続された KX40T のファームウェアバージョンを表示し、
[開始] で、内蔵のファームウェアをバージョンの異なるすべての領域に書き込むウィンドウです。

オプション:
  -r          バージョンを読み取ったら、自動でアップデートを開始します。
  --trace     エンジンのデバッグトレースを標準エラー出力に表示します。
  -h, --help  このヘルプを表示して終了します。
  --version   バージョンを表示して終了します。

環境変数:
  KX40T_TRACE   設定されていて 0 以外: --trace と同じ。
  KX40T_DRIVER  USB ドライバー: usb (既定)、sim (仮想 KX40T)、none。
  KX40T_SIM, KX40T_SIM_CAPTURE, KX40T_SIM_STATE  仮想 KX40T の設定、通信の記録、
                状態ファイル。
  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM  ウィンドウを表示する場所。

終了コード: 1 ウィンドウを閉じた後 (結果にかかわらず)。0 別のコピーがすでに
起動していたとき (そのウィンドウが前面に出ます)、および --help、--version の後。
2 ウィンドウを表示するディスプレイがないとき。SIGINT と SIGTERM はアップデート中でも
プログラムを直ちに終了させます。代わりにウィンドウを閉じてください。</translation>
    </message>
    <message>
        <source>no X server answers on display %1</source>
        <translation>ディスプレイ %1 で応答する X サーバーがありません</translation>
    </message>
    <message>
        <source>no Wayland compositor answers on %1</source>
        <translation>%1 で応答する Wayland コンポジターがありません</translation>
    </message>
    <message>
        <source>no display to show the window on (DISPLAY is not set)</source>
        <translation>ウィンドウを表示するディスプレイがありません (DISPLAY が設定されていません)</translation>
    </message>
    <message>
        <source>no display to show the window on (WAYLAND_DISPLAY is not set)</source>
        <translation>ウィンドウを表示するディスプレイがありません (WAYLAND_DISPLAY が設定されていません)</translation>
    </message>
    <message>
        <source>no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)</source>
        <translation>ウィンドウを表示するディスプレイがありません (DISPLAY も WAYLAND_DISPLAY も設定されていません)</translation>
    </message>
    <message>
        <source>%1; the command-line program kx40t-update needs none.</source>
        <translation>%1。コマンドライン版の kx40t-update はディスプレイなしで使えます。</translation>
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
        <translation>%1: 接続された KX40T の領域が異なる場合に内蔵のファームウェアを書き込み、
再起動して新しいバージョンを表示します。

終了コード: 0 デバイスはイメージのファームウェアで動作中。1 アップデートに失敗。
2 インターフェースまたはドライバーが見つからない、またはバッテリー残量不足。
3 アップデートデータが壊れている。4 書き込んだが、確認のためのインターフェースの
応答がない。10 アップデートあり (--check)。64 使い方の誤り。
128 + シグナル番号 (130, 143) SIGINT または SIGTERM で終了したとき。

SIGINT と SIGTERM はプログラムを直ちに終了させます。ただしインターフェースへの
書き込み中は、最初のシグナルは通知とともに拒否され、5 秒以内に同じシグナルを
再度送るとアップデートを中止します。インターフェースは次回の実行で完了します。</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>このヘルプを表示して終了します。</translation>
    </message>
    <message>
        <source>Print the version and exit.</source>
        <translation>バージョンを表示して終了します。</translation>
    </message>
    <message>
        <source>Only read and report the versions: exit 0 when current, 10 when an update is available.</source>
        <translation>バージョンを読み取って表示するだけ: 最新なら 0、アップデートがあれば 10 で終了します。</translation>
    </message>
    <message>
        <source>USB driver to use: usb, sim or none (overrides KX40T_DRIVER).</source>
        <translation>使う USB ドライバー: usb、sim、none (KX40T_DRIVER より優先)。</translation>
    </message>
    <message>
        <source>Show the engine&apos;s debug trace on standard error.</source>
        <translation>エンジンのデバッグトレースを標準エラー出力に表示します。</translation>
    </message>
    <message>
        <source>Print one JSON object per line for each event instead of text.</source>
        <translation>テキストの代わりに、イベントごとに 1 行 1 個の JSON オブジェクトを出力します。</translation>
    </message>
    <message>
        <source>List every connected KX40T (location, address, speed, serial, access) and exit.</source>
        <translation>接続されたすべての KX40T (場所、アドレス、速度、シリアル番号、アクセス) を一覧表示して終了します。</translation>
    </message>
    <message>
        <source>Update even when the computer runs on a battery below 10 %.</source>
        <translation>コンピューターのバッテリー残量が 10 % 未満でもアップデートします。</translation>
    </message>
    <message>
        <source>Print the updates made on this account (with --json: as JSON lines) and exit.</source>
        <translation>このアカウントで行ったアップデートを表示して終了します (--json 指定時は JSON 行)。</translation>
    </message>
    <message>
        <source>Update file to load (tests only).</source>
        <translation>読み込むアップデートファイル (テスト専用)。</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>予期しない引数 &apos;%1&apos; です。</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; given more than once.</source>
        <translation>オプション &apos;%1&apos; が複数回指定されています。</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; needs a location or a serial number.</source>
        <translation>オプション &apos;device&apos; には場所またはシリアル番号が必要です。</translation>
    </message>
    <message>
        <source>Unknown driver &apos;%1&apos; (expected usb, sim or none).</source>
        <translation>不明なドライバー &apos;%1&apos; です (usb、sim、none のいずれか)。</translation>
    </message>
    <message>
        <source>Option &apos;image&apos; needs a file name.</source>
        <translation>オプション &apos;image&apos; にはファイル名が必要です。</translation>
    </message>
    <message>
        <source>No KX40T found.</source>
        <translation>KX40T が見つかりません。</translation>
    </message>
    <message>
        <source>LOCATION</source>
        <translation>場所</translation>
    </message>
    <message>
        <source>ADDRESS</source>
        <translation>アドレス</translation>
    </message>
    <message>
        <source>SPEED</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation>シリアル番号</translation>
    </message>
    <message>
        <source>ACCESS</source>
        <translation>アクセス</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>可</translation>
    </message>
    <message>
        <source>no (see the udev rule in the manual)</source>
        <translation>不可 (マニュアルの udev ルールを参照)</translation>
    </message>
    <message>
        <source>START (UTC)</source>
        <translation>開始 (UTC)</translation>
    </message>
    <message>
        <source>FROM</source>
        <translation>実行元</translation>
    </message>
    <message>
        <source>DEVICE</source>
        <translation>デバイス</translation>
    </message>
    <message>
        <source>RESULT</source>
        <translation>結果</translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>SLEEP</source>
        <translation>スリープ</translation>
    </message>
    <message>
        <source>VERSIONS</source>
        <translation>バージョン</translation>
    </message>
    <message>
        <source>No updates recorded in %1.</source>
        <translation>%1 に記録されたアップデートはありません。</translation>
    </message>
    <message>
        <source>%1 %2%  %3 sector %4/%5  %6</source>
        <extracomment>%1 bar, %2 percent (padded), %3 area name, %4/%5 sector of sectors, %6 transfer rate</extracomment>
        <translation>%1 %2%  %3 セクター %4/%5  %6</translation>
    </message>
    <message>
        <source>%1 sector %2/%3 written  %4%  %5</source>
        <extracomment>%1 area name, %2/%3 sector of sectors, %4 percent (padded), %5 transfer rate</extracomment>
        <translation>%1 セクター %2/%3 書き込み完了  %4%  %5</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(なし)</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>領域</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>デバイス</translation>
    </message>
    <message>
        <source>Firmware versions:</source>
        <translation>ファームウェアバージョン:</translation>
    </message>
    <message>
        <source>Firmware versions after the update:</source>
        <translation>アップデート後のファームウェアバージョン:</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>イメージ</translation>
    </message>
    <message>
        <source>the interface was not back a minute after the port search that follows its restart</source>
        <translation>再起動後のポート検索から 1 分たってもインターフェースが戻りませんでした</translation>
    </message>
    <message>
        <source>cannot load %1: %2</source>
        <translation>%1 を読み込めません: %2</translation>
    </message>
    <message>
        <source>Update stopped. The interface may not work until it is updated again;
run the updater again to finish the update.</source>
        <translation>アップデートを中止しました。再度アップデートするまで、インターフェースが動作しない場合があります。
アップデーターをもう一度実行して、アップデートを完了してください。</translation>
    </message>
    <message>
        <source>stopped by signal %1 during the update</source>
        <translation>アップデート中にシグナル %1 で中止されました</translation>
    </message>
    <message>
        <source>interrupted by signal %1</source>
        <translation>シグナル %1 で中断されました</translation>
    </message>
    <message>
        <source>the interface was not found again</source>
        <translation>インターフェースが再び見つかりませんでした</translation>
    </message>
    <message>
        <source>An earlier update did not finish; run the updater to complete it.</source>
        <translation>前回のアップデートが完了していません。アップデーターを実行して完了してください。</translation>
    </message>
    <message>
        <source>An earlier update did not finish; this run will complete it.</source>
        <translation>前回のアップデートが完了していません。今回の実行で完了します。</translation>
    </message>
    <message>
        <source>Update available: %1</source>
        <translation>アップデートがあります: %1</translation>
    </message>
    <message>
        <source>%1 not reported</source>
        <translation>%1 の報告がありません</translation>
    </message>
    <message>
        <source>%1 reports %2</source>
        <translation>%1 の報告は %2 です</translation>
    </message>
    <message>
        <source>after the restart: %1</source>
        <translation>再起動後: %1</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 に失敗しました</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 に失敗しました: %2</translation>
    </message>
    <message>
        <source>%1 (going on: --ignore-power)</source>
        <translation>%1 (--ignore-power のため続行します)</translation>
    </message>
    <message>
        <source>Try &apos;kx40t-update --help&apos; for more information.</source>
        <translation>詳しくは &apos;kx40t-update --help&apos; を実行してください。</translation>
    </message>
    <message>
        <source>--image is only for the virtual KX40T (--driver sim)</source>
        <translation>--image は仮想 KX40T (--driver sim) 専用です</translation>
    </message>
    <message>
        <source>Update the KX40T at this location (as --list shows it, e.g. 1-4.2) or with this serial number; without it the first one found is used. A comma-separated list updates those KX40Ts at once, as --all does.</source>
        <translation>この場所 (--list の表示どおり、例: 1-4.2) またはこのシリアル番号の KX40T をアップデートします。指定しない場合は、最初に見つかったものを使います。カンマ区切りのリストを指定すると、--all と同じようにそれらの KX40T を同時にアップデートします。</translation>
    </message>
    <message>
        <source>Update every KX40T connected at the start, all at once, and end with a table of what happened to each (with --check: report every one&apos;s versions). Exit 0 when every one runs the image&apos;s firmware, 1 when any failed, 2 when none was found.</source>
        <translation>起動時に接続されているすべての KX40T を同時にアップデートし、最後にそれぞれの結果を表にして表示します (--check と併用: すべてのバージョンを表示)。すべてがイメージのファームウェアで動作していれば 0、失敗したものがあれば 1、1 台も見つからなければ 2 で終了します。</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; has an empty item in &apos;%1&apos;.</source>
        <translation>オプション &apos;device&apos; の &apos;%1&apos; に空の項目があります。</translation>
    </message>
    <message>
        <source>Options &apos;all&apos; and &apos;device&apos; cannot be used together.</source>
        <translation>オプション &apos;all&apos; と &apos;device&apos; は同時に使えません。</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; cannot be used with &apos;%2&apos;.</source>
        <translation>オプション &apos;%1&apos; は &apos;%2&apos; と同時に使えません。</translation>
    </message>
    <message>
        <source>the run for this KX40T crashed</source>
        <translation>この KX40T の実行がクラッシュしました</translation>
    </message>
    <message>
        <source>the run for this KX40T did not start: %1</source>
        <translation>この KX40T の実行を開始できませんでした: %1</translation>
    </message>
    <message>
        <source>the run for this KX40T ended with exit code %1 and no result</source>
        <translation>この KX40T の実行が終了コード %1 で終了し、結果がありません</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>running</source>
        <translation>実行中</translation>
    </message>
    <message>
        <source>updated</source>
        <translation>アップデート済み</translation>
    </message>
    <message>
        <source>current</source>
        <translation>最新</translation>
    </message>
    <message>
        <source>update available</source>
        <translation>アップデートあり</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>失敗</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>失敗: %1</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>時間</translation>
    </message>
    <message>
        <source>ended: %1</source>
        <translation>終了: %1</translation>
    </message>
    <message>
        <source>versions read</source>
        <translation>バージョン読み取り済み</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>待機中</translation>
    </message>
    <message>
        <source>none</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>No KX40T matches &quot;%1&quot;; connected: %2.</source>
        <translation>&apos;%1&apos; に一致する KX40T はありません。接続中: %2。</translation>
    </message>
</context>
<context>
    <name>RequestNames</name>
    <message>
        <source>version read</source>
        <translation>バージョンの読み取り</translation>
    </message>
    <message>
        <source>update mode entry</source>
        <translation>アップデートモードへの切り替え</translation>
    </message>
    <message>
        <source>port search</source>
        <translation>ポート検索</translation>
    </message>
    <message>
        <source>model name request</source>
        <translation>モデル名の要求</translation>
    </message>
    <message>
        <source>area header transfer</source>
        <translation>領域ヘッダーの転送</translation>
    </message>
    <message>
        <source>sector settings</source>
        <translation>セクター設定</translation>
    </message>
    <message>
        <source>data block transfer</source>
        <translation>データブロックの転送</translation>
    </message>
    <message>
        <source>sector status</source>
        <translation>セクターの状態</translation>
    </message>
    <message>
        <source>sector erase and write</source>
        <translation>セクターの消去と書き込み</translation>
    </message>
    <message>
        <source>area checksum</source>
        <translation>領域のチェックサム</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>再起動</translation>
    </message>
    <message>
        <source>compound area header transfer</source>
        <translation>複合領域ヘッダーの転送</translation>
    </message>
    <message>
        <source>sector erase</source>
        <translation>セクターの消去</translation>
    </message>
    <message>
        <source>sector write</source>
        <translation>セクターの書き込み</translation>
    </message>
    <message>
        <source>command %1</source>
        <translation>コマンド %1</translation>
    </message>
</context>
<context>
    <name>UpdaterDlg</name>
    <message>
        <source>About %1</source>
        <translation>%1 について</translation>
    </message>
    <message>
        <source>%1 Version %2</source>
        <translation>%1 バージョン %2</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>%1, will be updated to %2</source>
        <translation>%1、%2 にアップデート予定</translation>
    </message>
    <message>
        <source>%1, being updated to %2</source>
        <translation>%1、%2 にアップデート中</translation>
    </message>
    <message>
        <source>%1, updated to %2</source>
        <translation>%1、%2 にアップデート済み</translation>
    </message>
    <message>
        <source>%1 has no firmware version</source>
        <translation>%1 のファームウェアバージョンはありません</translation>
    </message>
    <message>
        <source>%1 version %2</source>
        <translation>%1 バージョン %2</translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation>アップデートの進行状況</translation>
    </message>
    <message>
        <source>Writes the new firmware to the KX40T.</source>
        <translation>新しいファームウェアを KX40T に書き込みます。</translation>
    </message>
    <message>
        <source>Closes the window.</source>
        <translation>ウィンドウを閉じます。</translation>
    </message>
    <message>
        <source>Shows the program&apos;s version and copyright notice.</source>
        <translation>プログラムのバージョンと著作権表示を表示します。</translation>
    </message>
    <message>
        <source>Firm Updater</source>
        <translation>ファームウェア アップデーター</translation>
    </message>
    <message>
        <source>Firmware Version</source>
        <translation>ファームウェアバージョン</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>情報...</translation>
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
        <translation>状態</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
</context>
<context>
    <name>UserTexts</name>
    <message>
        <source>The KX40T is connected, but this user may not use it.</source>
        <translation>KX40T は接続されていますが、このユーザーには使用が許可されていません。</translation>
    </message>
    <message>
        <source>The KX40T is connected, but another program is using it.</source>
        <translation>KX40T は接続されていますが、別のプログラムが使用中です。</translation>
    </message>
    <message>
        <source>Close the other program (or the other copy of the updater) and try again.</source>
        <translation>別のプログラム (または別のアップデーター) を閉じて、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Install the udev rule %1, which lets the user at the computer use it.
It comes with the kx40t-updater package; from a source build, copy
build/packaging/%1 to /etc/udev/rules.d/, then run
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos;
and plug the KX40T in again.</source>
        <translation>udev ルール %1 をインストールしてください。コンピューターの前にいるユーザーが使えるようになります。
このルールは kx40t-updater パッケージに含まれています。ソースからビルドした場合は、
build/packaging/%1 を /etc/udev/rules.d/ にコピーしてから
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos; を実行し、
KX40T を接続し直してください。</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it,
and this program does not run in that session (a remote or background login).
Run the updater from the computer&apos;s own desktop session, or as root.</source>
        <translation>udev ルール %1 は、コンピューター本体のデスクトップを使っているユーザーにだけ使用を許可します。
このプログラムはそのセッションで実行されていません (リモートまたはバックグラウンドのログイン)。
アップデーターはコンピューター本体のデスクトップセッションから、または root として実行してください。</translation>
    </message>
    <message>
        <source>The udev rule %1 is installed but has not yet taken effect for this KX40T.
Plug the KX40T in again, or run &apos;sudo udevadm trigger&apos;.</source>
        <translation>udev ルール %1 はインストールされていますが、この KX40T にはまだ適用されていません。
KX40T を接続し直すか、&apos;sudo udevadm trigger&apos; を実行してください。</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it.
Run the updater from the computer&apos;s own desktop session, or as root;
if that is where you are, plug the KX40T in again.</source>
        <translation>udev ルール %1 は、コンピューター本体のデスクトップを使っているユーザーにだけ使用を許可します。
アップデーターはコンピューター本体のデスクトップセッションから、または root として実行してください。
すでにそうしている場合は、KX40T を接続し直してください。</translation>
    </message>
    <message>
        <source>Error: KX is not detected.
Please check the connection and reboot this software.</source>
        <translation>エラー: KX が検出されません。
接続を確認して、このソフトウェアを再起動してください。</translation>
    </message>
    <message>
        <source>Please install Velmor Brackwell USB Driver.</source>
        <translation>Velmor Brackwell USB ドライバーをインストールしてください。</translation>
    </message>
    <message>
        <source>The latest firmware is already installed.</source>
        <translation>最新のファームウェアがすでにインストールされています。</translation>
    </message>
    <message>
        <source>Error: Update failed.
Please check the connection and reboot this software,
Then try again.</source>
        <translation>エラー: アップデートに失敗しました。
接続を確認してこのソフトウェアを再起動し、
もう一度お試しください。</translation>
    </message>
    <message>
        <source>Update is completed.</source>
        <translation>アップデートが完了しました。</translation>
    </message>
    <message>
        <source>Starting...</source>
        <translation>開始しています...</translation>
    </message>
    <message>
        <source>Rebooting...</source>
        <translation>再起動しています...</translation>
    </message>
    <message>
        <source>Executing...</source>
        <translation>実行しています...</translation>
    </message>
    <message>
        <source> to be updated.</source>
        <translation> (アップデート対象)</translation>
    </message>
    <message>
        <source> updating...</source>
        <translation> アップデート中...</translation>
    </message>
    <message>
        <source> updated.</source>
        <translation> アップデート済み。</translation>
    </message>
    <message>
        <source>Searching Port...</source>
        <translation>ポートを検索しています...</translation>
    </message>
    <message>
        <source>Completed!</source>
        <translation>完了しました!</translation>
    </message>
    <message>
        <source>Please wait until the update process is complete.</source>
        <translation>アップデートが完了するまでお待ちください。</translation>
    </message>
    <message>
        <source>Error: Update data is corrupted.</source>
        <translation>エラー: アップデートデータが壊れています。</translation>
    </message>
    <message>
        <source>Firmware.ini not found.</source>
        <translation>Firmware.ini が見つかりません。</translation>
    </message>
    <message>
        <source>Invalid FirmUpdater.ini.</source>
        <translation>FirmUpdater.ini が無効です。</translation>
    </message>
    <message>
        <source>Firmware written. Waiting for the interface to come back...</source>
        <translation>ファームウェアを書き込みました。インターフェースの復帰を待っています...</translation>
    </message>
    <message>
        <source>The firmware was written, but the interface has not come back.
Please reconnect it and run this software again to confirm the update.</source>
        <translation>ファームウェアは書き込まれましたが、インターフェースが戻りません。
接続し直してからこのソフトウェアをもう一度実行し、アップデートを確認してください。</translation>
    </message>
    <message>
        <source>The computer&apos;s battery is too low (%1 %). Connect it to power and press Start again.</source>
        <translation>コンピューターのバッテリー残量が不足しています (%1 %)。電源に接続して、もう一度 [開始] を押してください。</translation>
    </message>
    <message>
        <source>The computer runs on battery (%1 %); keep it connected to power until the update is complete.</source>
        <translation>コンピューターはバッテリーで動作中です (%1 %)。アップデートが完了するまで電源に接続しておいてください。</translation>
    </message>
    <message>
        <source>The details of this run are in %1</source>
        <translation>この実行の詳細は %1 にあります</translation>
    </message>
</context>
</TS>
