<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
        <translation>用法: kx40t-updater [-r] [--trace]
      kx40t-updater --help | --version

%1: 显示所连接 KX40T 的固件版本的窗口；
点击“开始”后，将内置固件写入每个版本不同的区域。

选项:
  -r          读取版本后自动开始更新。
  --trace     在标准错误输出上显示引擎的调试跟踪。
  -h, --help  显示此帮助并退出。
  --version   打印版本并退出。

环境变量:
  KX40T_TRACE   已设置且不为 0: 与 --trace 相同。
  KX40T_DRIVER  USB 驱动: usb (默认)、sim (虚拟 KX40T) 或 none。
  KX40T_SIM, KX40T_SIM_CAPTURE, KX40T_SIM_STATE  虚拟 KX40T 的设置、通信记录和
                状态文件。
  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM  窗口显示的位置。

退出代码: 1 窗口关闭后 (无论结果如何)；0 已有另一个副本在运行时 (将其窗口置于前台)，
以及 --help 或 --version 之后；2 没有可显示窗口的显示器时。SIGINT 和 SIGTERM
会立即结束程序，即使在更新过程中也是如此: 请改为关闭窗口。</translation>
    </message>
    <message>
        <source>no X server answers on display %1</source>
        <translation>显示 %1 上没有 X 服务器响应</translation>
    </message>
    <message>
        <source>no Wayland compositor answers on %1</source>
        <translation>%1 上没有 Wayland 合成器响应</translation>
    </message>
    <message>
        <source>no display to show the window on (DISPLAY is not set)</source>
        <translation>没有可显示窗口的显示器 (未设置 DISPLAY)</translation>
    </message>
    <message>
        <source>no display to show the window on (WAYLAND_DISPLAY is not set)</source>
        <translation>没有可显示窗口的显示器 (未设置 WAYLAND_DISPLAY)</translation>
    </message>
    <message>
        <source>no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)</source>
        <translation>没有可显示窗口的显示器 (DISPLAY 和 WAYLAND_DISPLAY 均未设置)</translation>
    </message>
    <message>
        <source>%1; the command-line program kx40t-update needs none.</source>
        <translation>%1；命令行程序 kx40t-update 不需要显示器。</translation>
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
        <translation>%1: 当任一区域不同时，将内置固件写入所连接的 KX40T，
然后重启设备并报告新版本。

退出代码: 0 设备运行的是映像中的固件；1 更新失败；
2 未找到接口或驱动，或电池电量过低；3 更新数据已损坏；
4 已写入，但接口未返回以确认更新；
10 有可用更新 (--check)；64 用法错误；
128 + 信号编号 (130, 143) 当 SIGINT 或 SIGTERM 结束运行时。

SIGINT 和 SIGTERM 会立即结束程序，但写入接口期间除外: 此时第一个信号
会被拒绝并给出提示，5 秒内再次收到同一信号则停止更新，
接口留待下次运行时完成。</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>显示此帮助并退出。</translation>
    </message>
    <message>
        <source>Print the version and exit.</source>
        <translation>打印版本并退出。</translation>
    </message>
    <message>
        <source>Only read and report the versions: exit 0 when current, 10 when an update is available.</source>
        <translation>仅读取并报告版本: 已是最新时退出代码为 0，有可用更新时为 10。</translation>
    </message>
    <message>
        <source>USB driver to use: usb, sim or none (overrides KX40T_DRIVER).</source>
        <translation>要使用的 USB 驱动: usb、sim 或 none (优先于 KX40T_DRIVER)。</translation>
    </message>
    <message>
        <source>Show the engine&apos;s debug trace on standard error.</source>
        <translation>在标准错误输出上显示引擎的调试跟踪。</translation>
    </message>
    <message>
        <source>Print one JSON object per line for each event instead of text.</source>
        <translation>每个事件输出一行 JSON 对象，而不是文本。</translation>
    </message>
    <message>
        <source>List every connected KX40T (location, address, speed, serial, access) and exit.</source>
        <translation>列出所有已连接的 KX40T (位置、地址、速度、序列号、访问权限) 并退出。</translation>
    </message>
    <message>
        <source>Update even when the computer runs on a battery below 10 %.</source>
        <translation>即使计算机使用电量低于 10 % 的电池运行，也进行更新。</translation>
    </message>
    <message>
        <source>Print the updates made on this account (with --json: as JSON lines) and exit.</source>
        <translation>打印此帐户进行过的更新 (配合 --json: 以 JSON 行形式) 并退出。</translation>
    </message>
    <message>
        <source>Update file to load (tests only).</source>
        <translation>要加载的更新文件 (仅用于测试)。</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>意外的参数“%1”。</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; given more than once.</source>
        <translation>选项“%1”被指定了多次。</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; needs a location or a serial number.</source>
        <translation>选项“device”需要一个位置或序列号。</translation>
    </message>
    <message>
        <source>Unknown driver &apos;%1&apos; (expected usb, sim or none).</source>
        <translation>未知的驱动“%1” (应为 usb、sim 或 none)。</translation>
    </message>
    <message>
        <source>Option &apos;image&apos; needs a file name.</source>
        <translation>选项“image”需要一个文件名。</translation>
    </message>
    <message>
        <source>No KX40T found.</source>
        <translation>未找到 KX40T。</translation>
    </message>
    <message>
        <source>LOCATION</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>ADDRESS</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>SPEED</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>ACCESS</source>
        <translation>访问</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>no (see the udev rule in the manual)</source>
        <translation>否 (请参阅手册中的 udev 规则)</translation>
    </message>
    <message>
        <source>START (UTC)</source>
        <translation>开始 (UTC)</translation>
    </message>
    <message>
        <source>FROM</source>
        <translation>来源</translation>
    </message>
    <message>
        <source>DEVICE</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>RESULT</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>SLEEP</source>
        <translation>休眠</translation>
    </message>
    <message>
        <source>VERSIONS</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>No updates recorded in %1.</source>
        <translation>%1 中没有更新记录。</translation>
    </message>
    <message>
        <source>%1 %2%  %3 sector %4/%5  %6</source>
        <extracomment>%1 bar, %2 percent (padded), %3 area name, %4/%5 sector of sectors, %6 transfer rate</extracomment>
        <translation>%1 %2%  %3 扇区 %4/%5  %6</translation>
    </message>
    <message>
        <source>%1 sector %2/%3 written  %4%  %5</source>
        <extracomment>%1 area name, %2/%3 sector of sectors, %4 percent (padded), %5 transfer rate</extracomment>
        <translation>%1 扇区 %2/%3 已写入  %4%  %5</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(无)</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>区域</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Firmware versions:</source>
        <translation>固件版本:</translation>
    </message>
    <message>
        <source>Firmware versions after the update:</source>
        <translation>更新后的固件版本:</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>映像</translation>
    </message>
    <message>
        <source>the interface was not back a minute after the port search that follows its restart</source>
        <translation>接口在重启后的端口搜索之后一分钟内仍未返回</translation>
    </message>
    <message>
        <source>cannot load %1: %2</source>
        <translation>无法加载 %1: %2</translation>
    </message>
    <message>
        <source>Update stopped. The interface may not work until it is updated again;
run the updater again to finish the update.</source>
        <translation>更新已停止。在再次更新之前，接口可能无法正常工作；
请再次运行更新程序以完成更新。</translation>
    </message>
    <message>
        <source>stopped by signal %1 during the update</source>
        <translation>更新期间被信号 %1 停止</translation>
    </message>
    <message>
        <source>interrupted by signal %1</source>
        <translation>被信号 %1 中断</translation>
    </message>
    <message>
        <source>the interface was not found again</source>
        <translation>未能再次找到接口</translation>
    </message>
    <message>
        <source>An earlier update did not finish; run the updater to complete it.</source>
        <translation>上次更新未完成；请运行更新程序以完成更新。</translation>
    </message>
    <message>
        <source>An earlier update did not finish; this run will complete it.</source>
        <translation>上次更新未完成；本次运行将完成更新。</translation>
    </message>
    <message>
        <source>Update available: %1</source>
        <translation>有可用更新: %1</translation>
    </message>
    <message>
        <source>%1 not reported</source>
        <translation>%1 未报告</translation>
    </message>
    <message>
        <source>%1 reports %2</source>
        <translation>%1 报告 %2</translation>
    </message>
    <message>
        <source>after the restart: %1</source>
        <translation>重启后: %1</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1失败</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1失败: %2</translation>
    </message>
    <message>
        <source>%1 (going on: --ignore-power)</source>
        <translation>%1 (继续: --ignore-power)</translation>
    </message>
    <message>
        <source>Try &apos;kx40t-update --help&apos; for more information.</source>
        <translation>请尝试执行“kx40t-update --help”获取更多信息。</translation>
    </message>
    <message>
        <source>--image is only for the virtual KX40T (--driver sim)</source>
        <translation>--image 仅用于虚拟 KX40T (--driver sim)</translation>
    </message>
    <message>
        <source>Update the KX40T at this location (as --list shows it, e.g. 1-4.2) or with this serial number; without it the first one found is used. A comma-separated list updates those KX40Ts at once, as --all does.</source>
        <translation>更新位于此位置 (如 --list 所示，例如 1-4.2) 或具有此序列号的 KX40T；不指定时使用找到的第一台。用逗号分隔的列表会像 --all 一样同时更新这些 KX40T。</translation>
    </message>
    <message>
        <source>Update every KX40T connected at the start, all at once, and end with a table of what happened to each (with --check: report every one&apos;s versions). Exit 0 when every one runs the image&apos;s firmware, 1 when any failed, 2 when none was found.</source>
        <translation>同时更新启动时已连接的每台 KX40T，最后用一张表列出每台的结果 (与 --check 一起使用: 报告每台的版本)。每台都运行映像中的固件时退出代码为 0，有任何一台失败时为 1，一台也未找到时为 2。</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; has an empty item in &apos;%1&apos;.</source>
        <translation>选项“device”的“%1”中有空项。</translation>
    </message>
    <message>
        <source>Options &apos;all&apos; and &apos;device&apos; cannot be used together.</source>
        <translation>选项“all”和“device”不能同时使用。</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; cannot be used with &apos;%2&apos;.</source>
        <translation>选项“%1”不能与“%2”同时使用。</translation>
    </message>
    <message>
        <source>the run for this KX40T crashed</source>
        <translation>此 KX40T 的运行崩溃了</translation>
    </message>
    <message>
        <source>the run for this KX40T did not start: %1</source>
        <translation>此 KX40T 的运行未能启动: %1</translation>
    </message>
    <message>
        <source>the run for this KX40T ended with exit code %1 and no result</source>
        <translation>此 KX40T 的运行以退出代码 %1 结束，没有结果</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>running</source>
        <translation>运行中</translation>
    </message>
    <message>
        <source>updated</source>
        <translation>已更新</translation>
    </message>
    <message>
        <source>current</source>
        <translation>已是最新</translation>
    </message>
    <message>
        <source>update available</source>
        <translation>有可用更新</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>已停止</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>失败: %1</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>ended: %1</source>
        <translation>已结束: %1</translation>
    </message>
    <message>
        <source>versions read</source>
        <translation>已读取版本</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>等待中</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>No KX40T matches &quot;%1&quot;; connected: %2.</source>
        <translation>没有与“%1”匹配的 KX40T；已连接: %2。</translation>
    </message>
</context>
<context>
    <name>RequestNames</name>
    <message>
        <source>version read</source>
        <translation>读取版本</translation>
    </message>
    <message>
        <source>update mode entry</source>
        <translation>进入更新模式</translation>
    </message>
    <message>
        <source>port search</source>
        <translation>端口搜索</translation>
    </message>
    <message>
        <source>model name request</source>
        <translation>请求型号名称</translation>
    </message>
    <message>
        <source>area header transfer</source>
        <translation>传输区域头</translation>
    </message>
    <message>
        <source>sector settings</source>
        <translation>扇区设置</translation>
    </message>
    <message>
        <source>data block transfer</source>
        <translation>传输数据块</translation>
    </message>
    <message>
        <source>sector status</source>
        <translation>扇区状态</translation>
    </message>
    <message>
        <source>sector erase and write</source>
        <translation>擦除并写入扇区</translation>
    </message>
    <message>
        <source>area checksum</source>
        <translation>区域校验和</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>重启</translation>
    </message>
    <message>
        <source>compound area header transfer</source>
        <translation>传输复合区域头</translation>
    </message>
    <message>
        <source>sector erase</source>
        <translation>擦除扇区</translation>
    </message>
    <message>
        <source>sector write</source>
        <translation>写入扇区</translation>
    </message>
    <message>
        <source>command %1</source>
        <translation>命令 %1</translation>
    </message>
</context>
<context>
    <name>UpdaterDlg</name>
    <message>
        <source>About %1</source>
        <translation>关于 %1</translation>
    </message>
    <message>
        <source>%1 Version %2</source>
        <translation>%1 版本 %2</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>%1, will be updated to %2</source>
        <translation>%1，将更新到 %2</translation>
    </message>
    <message>
        <source>%1, being updated to %2</source>
        <translation>%1，正在更新到 %2</translation>
    </message>
    <message>
        <source>%1, updated to %2</source>
        <translation>%1，已更新到 %2</translation>
    </message>
    <message>
        <source>%1 has no firmware version</source>
        <translation>%1 没有固件版本</translation>
    </message>
    <message>
        <source>%1 version %2</source>
        <translation>%1 版本 %2</translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation>更新进度</translation>
    </message>
    <message>
        <source>Writes the new firmware to the KX40T.</source>
        <translation>将新固件写入 KX40T。</translation>
    </message>
    <message>
        <source>Closes the window.</source>
        <translation>关闭窗口。</translation>
    </message>
    <message>
        <source>Shows the program&apos;s version and copyright notice.</source>
        <translation>显示程序的版本和版权声明。</translation>
    </message>
    <message>
        <source>Firm Updater</source>
        <translation>固件更新程序</translation>
    </message>
    <message>
        <source>Firmware Version</source>
        <translation>固件版本</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>关于...</translation>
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
        <translation>状态</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
</context>
<context>
    <name>UserTexts</name>
    <message>
        <source>The KX40T is connected, but this user may not use it.</source>
        <translation>KX40T 已连接，但此用户无权使用。</translation>
    </message>
    <message>
        <source>The KX40T is connected, but another program is using it.</source>
        <translation>KX40T 已连接，但另一个程序正在使用它。</translation>
    </message>
    <message>
        <source>Close the other program (or the other copy of the updater) and try again.</source>
        <translation>请关闭另一个程序 (或另一个更新程序副本)，然后重试。</translation>
    </message>
    <message>
        <source>Install the udev rule %1, which lets the user at the computer use it.
It comes with the kx40t-updater package; from a source build, copy
build/packaging/%1 to /etc/udev/rules.d/, then run
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos;
and plug the KX40T in again.</source>
        <translation>请安装 udev 规则 %1，它允许计算机前的用户使用该设备。
该规则随 kx40t-updater 软件包提供；如果是从源代码构建，请将
build/packaging/%1 复制到 /etc/udev/rules.d/，然后运行
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos;
并重新插入 KX40T。</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it,
and this program does not run in that session (a remote or background login).
Run the updater from the computer&apos;s own desktop session, or as root.</source>
        <translation>udev 规则 %1 只允许计算机本机桌面的用户使用该设备，
而此程序并未在该会话中运行 (远程登录或后台登录)。
请从计算机本机的桌面会话运行更新程序，或以 root 身份运行。</translation>
    </message>
    <message>
        <source>The udev rule %1 is installed but has not yet taken effect for this KX40T.
Plug the KX40T in again, or run &apos;sudo udevadm trigger&apos;.</source>
        <translation>udev 规则 %1 已安装，但尚未对这台 KX40T 生效。
请重新插入 KX40T，或运行 &apos;sudo udevadm trigger&apos;。</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it.
Run the updater from the computer&apos;s own desktop session, or as root;
if that is where you are, plug the KX40T in again.</source>
        <translation>udev 规则 %1 只允许计算机本机桌面的用户使用该设备。
请从计算机本机的桌面会话运行更新程序，或以 root 身份运行；
如果您已在本机桌面，请重新插入 KX40T。</translation>
    </message>
    <message>
        <source>Error: KX is not detected.
Please check the connection and reboot this software.</source>
        <translation>错误: 未检测到 KX。
请检查连接并重新启动本软件。</translation>
    </message>
    <message>
        <source>Please install Velmor Brackwell USB Driver.</source>
        <translation>请安装 Velmor Brackwell USB 驱动程序。</translation>
    </message>
    <message>
        <source>The latest firmware is already installed.</source>
        <translation>已安装最新固件。</translation>
    </message>
    <message>
        <source>Error: Update failed.
Please check the connection and reboot this software,
Then try again.</source>
        <translation>错误: 更新失败。
请检查连接并重新启动本软件，
然后重试。</translation>
    </message>
    <message>
        <source>Update is completed.</source>
        <translation>更新已完成。</translation>
    </message>
    <message>
        <source>Starting...</source>
        <translation>正在启动...</translation>
    </message>
    <message>
        <source>Rebooting...</source>
        <translation>正在重启...</translation>
    </message>
    <message>
        <source>Executing...</source>
        <translation>正在执行...</translation>
    </message>
    <message>
        <source> to be updated.</source>
        <translation> (待更新)</translation>
    </message>
    <message>
        <source> updating...</source>
        <translation> 正在更新...</translation>
    </message>
    <message>
        <source> updated.</source>
        <translation> 已更新。</translation>
    </message>
    <message>
        <source>Searching Port...</source>
        <translation>正在搜索端口...</translation>
    </message>
    <message>
        <source>Completed!</source>
        <translation>完成！</translation>
    </message>
    <message>
        <source>Please wait until the update process is complete.</source>
        <translation>请等待更新过程完成。</translation>
    </message>
    <message>
        <source>Error: Update data is corrupted.</source>
        <translation>错误: 更新数据已损坏。</translation>
    </message>
    <message>
        <source>Firmware.ini not found.</source>
        <translation>未找到 Firmware.ini。</translation>
    </message>
    <message>
        <source>Invalid FirmUpdater.ini.</source>
        <translation>FirmUpdater.ini 无效。</translation>
    </message>
    <message>
        <source>Firmware written. Waiting for the interface to come back...</source>
        <translation>固件已写入。正在等待接口返回...</translation>
    </message>
    <message>
        <source>The firmware was written, but the interface has not come back.
Please reconnect it and run this software again to confirm the update.</source>
        <translation>固件已写入，但接口尚未返回。
请重新连接接口并再次运行本软件以确认更新。</translation>
    </message>
    <message>
        <source>The computer&apos;s battery is too low (%1 %). Connect it to power and press Start again.</source>
        <translation>计算机电池电量过低 (%1 %)。请连接电源，然后再次点击“开始”。</translation>
    </message>
    <message>
        <source>The computer runs on battery (%1 %); keep it connected to power until the update is complete.</source>
        <translation>计算机正在使用电池供电 (%1 %)；请保持连接电源，直到更新完成。</translation>
    </message>
    <message>
        <source>The details of this run are in %1</source>
        <translation>本次运行的详细信息位于 %1</translation>
    </message>
</context>
</TS>
