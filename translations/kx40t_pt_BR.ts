<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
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

%1: a janela que mostra as versões do firmware do KX40T conectado
e, ao clicar em Iniciar, grava o firmware que traz em cada área diferente.

Opções:
  -r          Iniciar a atualização sozinho assim que as versões forem lidas.
  --trace     Mostrar o rastreamento de depuração do mecanismo na saída de erro padrão.
  -h, --help  Mostrar esta ajuda e sair.
  --version   Mostrar a versão e sair.

Ambiente:
  KX40T_TRACE   definida e diferente de 0: o mesmo que --trace.
  KX40T_DRIVER  driver USB: usb (padrão), sim (um KX40T virtual) ou none.
  KX40T_SIM, KX40T_SIM_CAPTURE, KX40T_SIM_STATE  configurações, captura da comunicação e
                arquivo de estado do KX40T virtual.
  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM  onde a janela é exibida.

Códigos de saída: 1 depois que a janela é fechada, seja qual for o resultado; 0 quando outra
cópia já estava em execução (ela é trazida para a frente) e depois de --help ou --version;
2 quando não há tela para mostrar a janela. SIGINT e SIGTERM encerram o programa
imediatamente, mesmo durante uma atualização: feche a janela em vez disso.</translation>
    </message>
    <message>
        <source>no X server answers on display %1</source>
        <translation>nenhum servidor X responde na tela %1</translation>
    </message>
    <message>
        <source>no Wayland compositor answers on %1</source>
        <translation>nenhum compositor Wayland responde em %1</translation>
    </message>
    <message>
        <source>no display to show the window on (DISPLAY is not set)</source>
        <translation>não há tela para mostrar a janela (DISPLAY não está definida)</translation>
    </message>
    <message>
        <source>no display to show the window on (WAYLAND_DISPLAY is not set)</source>
        <translation>não há tela para mostrar a janela (WAYLAND_DISPLAY não está definida)</translation>
    </message>
    <message>
        <source>no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)</source>
        <translation>não há tela para mostrar a janela (nem DISPLAY nem WAYLAND_DISPLAY estão definidas)</translation>
    </message>
    <message>
        <source>%1; the command-line program kx40t-update needs none.</source>
        <translation>%1; o programa de linha de comando kx40t-update não precisa de tela.</translation>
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
        <translation>%1: grava o firmware embutido em um KX40T conectado quando alguma área é diferente,
reinicia o aparelho e informa as novas versões.

Códigos de saída: 0 o dispositivo usa o firmware da imagem; 1 a atualização falhou;
2 interface ou driver não encontrado, ou bateria fraca demais; 3 dados de atualização corrompidos;
4 gravado, mas a interface não voltou para confirmar;
10 há uma atualização disponível (--check); 64 erro de uso;
128 + o sinal (130, 143) quando SIGINT ou SIGTERM encerrou a execução.

SIGINT e SIGTERM encerram o programa imediatamente, exceto enquanto a interface está
sendo gravada: então o primeiro é recusado com um aviso, e o mesmo sinal repetido
em até 5 s interrompe a atualização; a próxima execução termina a interface.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Mostrar esta ajuda e sair.</translation>
    </message>
    <message>
        <source>Print the version and exit.</source>
        <translation>Mostrar a versão e sair.</translation>
    </message>
    <message>
        <source>Only read and report the versions: exit 0 when current, 10 when an update is available.</source>
        <translation>Apenas ler e informar as versões: sai com 0 se estiver atualizado, 10 se houver atualização.</translation>
    </message>
    <message>
        <source>USB driver to use: usb, sim or none (overrides KX40T_DRIVER).</source>
        <translation>Driver USB a usar: usb, sim ou none (tem prioridade sobre KX40T_DRIVER).</translation>
    </message>
    <message>
        <source>Show the engine&apos;s debug trace on standard error.</source>
        <translation>Mostrar o rastreamento de depuração do mecanismo na saída de erro padrão.</translation>
    </message>
    <message>
        <source>Print one JSON object per line for each event instead of text.</source>
        <translation>Escrever um objeto JSON por linha para cada evento em vez de texto.</translation>
    </message>
    <message>
        <source>List every connected KX40T (location, address, speed, serial, access) and exit.</source>
        <translation>Listar cada KX40T conectado (local, endereço, velocidade, número de série, acesso) e sair.</translation>
    </message>
    <message>
        <source>Update even when the computer runs on a battery below 10 %.</source>
        <translation>Atualizar mesmo quando o computador estiver na bateria abaixo de 10 %.</translation>
    </message>
    <message>
        <source>Print the updates made on this account (with --json: as JSON lines) and exit.</source>
        <translation>Mostrar as atualizações feitas nesta conta (com --json: como linhas JSON) e sair.</translation>
    </message>
    <message>
        <source>Update file to load (tests only).</source>
        <translation>Arquivo de atualização a carregar (somente para testes).</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argumento inesperado “%1”.</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; given more than once.</source>
        <translation>Opção “%1” informada mais de uma vez.</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; needs a location or a serial number.</source>
        <translation>A opção “device” precisa de um local ou de um número de série.</translation>
    </message>
    <message>
        <source>Unknown driver &apos;%1&apos; (expected usb, sim or none).</source>
        <translation>Driver “%1” desconhecido (esperado: usb, sim ou none).</translation>
    </message>
    <message>
        <source>Option &apos;image&apos; needs a file name.</source>
        <translation>A opção “image” precisa de um nome de arquivo.</translation>
    </message>
    <message>
        <source>No KX40T found.</source>
        <translation>Nenhum KX40T encontrado.</translation>
    </message>
    <message>
        <source>LOCATION</source>
        <translation>LOCAL</translation>
    </message>
    <message>
        <source>ADDRESS</source>
        <translation>ENDEREÇO</translation>
    </message>
    <message>
        <source>SPEED</source>
        <translation>VELOC.</translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation>Nº DE SÉRIE</translation>
    </message>
    <message>
        <source>ACCESS</source>
        <translation>ACESSO</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>sim</translation>
    </message>
    <message>
        <source>no (see the udev rule in the manual)</source>
        <translation>não (veja a regra udev no manual)</translation>
    </message>
    <message>
        <source>START (UTC)</source>
        <translation>INÍCIO (UTC)</translation>
    </message>
    <message>
        <source>FROM</source>
        <translation>ORIGEM</translation>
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
        <translation>SUSPENSÃO</translation>
    </message>
    <message>
        <source>VERSIONS</source>
        <translation>VERSÕES</translation>
    </message>
    <message>
        <source>No updates recorded in %1.</source>
        <translation>Nenhuma atualização registrada em %1.</translation>
    </message>
    <message>
        <source>%1 %2%  %3 sector %4/%5  %6</source>
        <extracomment>%1 bar, %2 percent (padded), %3 area name, %4/%5 sector of sectors, %6 transfer rate</extracomment>
        <translation>%1 %2%  %3 setor %4/%5  %6</translation>
    </message>
    <message>
        <source>%1 sector %2/%3 written  %4%  %5</source>
        <extracomment>%1 area name, %2/%3 sector of sectors, %4 percent (padded), %5 transfer rate</extracomment>
        <translation>%1 setor %2/%3 gravado  %4%  %5</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(nenhuma)</translation>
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
        <translation>Versões do firmware:</translation>
    </message>
    <message>
        <source>Firmware versions after the update:</source>
        <translation>Versões do firmware após a atualização:</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Imagem</translation>
    </message>
    <message>
        <source>the interface was not back a minute after the port search that follows its restart</source>
        <translation>a interface não tinha voltado um minuto após a busca de porta que segue sua reinicialização</translation>
    </message>
    <message>
        <source>cannot load %1: %2</source>
        <translation>não é possível carregar %1: %2</translation>
    </message>
    <message>
        <source>Update stopped. The interface may not work until it is updated again;
run the updater again to finish the update.</source>
        <translation>Atualização interrompida. A interface pode não funcionar até ser atualizada novamente;
execute o atualizador de novo para concluir a atualização.</translation>
    </message>
    <message>
        <source>stopped by signal %1 during the update</source>
        <translation>interrompido pelo sinal %1 durante a atualização</translation>
    </message>
    <message>
        <source>interrupted by signal %1</source>
        <translation>interrompido pelo sinal %1</translation>
    </message>
    <message>
        <source>the interface was not found again</source>
        <translation>a interface não foi encontrada novamente</translation>
    </message>
    <message>
        <source>An earlier update did not finish; run the updater to complete it.</source>
        <translation>Uma atualização anterior não foi concluída; execute o atualizador para concluí-la.</translation>
    </message>
    <message>
        <source>An earlier update did not finish; this run will complete it.</source>
        <translation>Uma atualização anterior não foi concluída; esta execução vai concluí-la.</translation>
    </message>
    <message>
        <source>Update available: %1</source>
        <translation>Atualização disponível: %1</translation>
    </message>
    <message>
        <source>%1 not reported</source>
        <translation>%1 não informada</translation>
    </message>
    <message>
        <source>%1 reports %2</source>
        <translation>%1 informa %2</translation>
    </message>
    <message>
        <source>after the restart: %1</source>
        <translation>após a reinicialização: %1</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>falha: %1</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>falha: %1: %2</translation>
    </message>
    <message>
        <source>%1 (going on: --ignore-power)</source>
        <translation>%1 (continuando: --ignore-power)</translation>
    </message>
    <message>
        <source>Try &apos;kx40t-update --help&apos; for more information.</source>
        <translation>Experimente “kx40t-update --help” para mais informações.</translation>
    </message>
    <message>
        <source>--image is only for the virtual KX40T (--driver sim)</source>
        <translation>--image é somente para o KX40T virtual (--driver sim)</translation>
    </message>
    <message>
        <source>Update the KX40T at this location (as --list shows it, e.g. 1-4.2) or with this serial number; without it the first one found is used. A comma-separated list updates those KX40Ts at once, as --all does.</source>
        <translation>Atualizar o KX40T neste local (como --list o mostra, p. ex. 1-4.2) ou com este número de série; sem esta opção, o primeiro encontrado é usado. Uma lista separada por vírgulas atualiza esses KX40T ao mesmo tempo, como --all.</translation>
    </message>
    <message>
        <source>Update every KX40T connected at the start, all at once, and end with a table of what happened to each (with --check: report every one&apos;s versions). Exit 0 when every one runs the image&apos;s firmware, 1 when any failed, 2 when none was found.</source>
        <translation>Atualizar ao mesmo tempo cada KX40T conectado no início e terminar com uma tabela do que aconteceu com cada um (com --check: informar as versões de cada um). Sai com 0 se todos executam o firmware da imagem, 1 se algum falhou, 2 se nenhum foi encontrado.</translation>
    </message>
    <message>
        <source>Option &apos;device&apos; has an empty item in &apos;%1&apos;.</source>
        <translation>A opção “device” tem um item vazio em “%1”.</translation>
    </message>
    <message>
        <source>Options &apos;all&apos; and &apos;device&apos; cannot be used together.</source>
        <translation>As opções “all” e “device” não podem ser usadas juntas.</translation>
    </message>
    <message>
        <source>Option &apos;%1&apos; cannot be used with &apos;%2&apos;.</source>
        <translation>A opção “%1” não pode ser usada com “%2”.</translation>
    </message>
    <message>
        <source>the run for this KX40T crashed</source>
        <translation>a execução para este KX40T travou</translation>
    </message>
    <message>
        <source>the run for this KX40T did not start: %1</source>
        <translation>a execução para este KX40T não iniciou: %1</translation>
    </message>
    <message>
        <source>the run for this KX40T ended with exit code %1 and no result</source>
        <translation>a execução para este KX40T terminou com o código %1 e sem resultado</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>running</source>
        <translation>em andamento</translation>
    </message>
    <message>
        <source>updated</source>
        <translation>atualizado</translation>
    </message>
    <message>
        <source>current</source>
        <translation>em dia</translation>
    </message>
    <message>
        <source>update available</source>
        <translation>atualização disponível</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>interrompido</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>falhou</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>falhou: %1</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>TEMPO</translation>
    </message>
    <message>
        <source>ended: %1</source>
        <translation>terminado: %1</translation>
    </message>
    <message>
        <source>versions read</source>
        <translation>versões lidas</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>aguardando</translation>
    </message>
    <message>
        <source>none</source>
        <translation>nenhum</translation>
    </message>
    <message>
        <source>No KX40T matches &quot;%1&quot;; connected: %2.</source>
        <translation>Nenhum KX40T corresponde a “%1”; conectados: %2.</translation>
    </message>
</context>
<context>
    <name>RequestNames</name>
    <message>
        <source>version read</source>
        <translation>leitura da versão</translation>
    </message>
    <message>
        <source>update mode entry</source>
        <translation>entrada no modo de atualização</translation>
    </message>
    <message>
        <source>port search</source>
        <translation>busca de porta</translation>
    </message>
    <message>
        <source>model name request</source>
        <translation>pedido do nome do modelo</translation>
    </message>
    <message>
        <source>area header transfer</source>
        <translation>envio do cabeçalho da área</translation>
    </message>
    <message>
        <source>sector settings</source>
        <translation>configurações de setor</translation>
    </message>
    <message>
        <source>data block transfer</source>
        <translation>envio de bloco de dados</translation>
    </message>
    <message>
        <source>sector status</source>
        <translation>estado do setor</translation>
    </message>
    <message>
        <source>sector erase and write</source>
        <translation>apagamento e gravação do setor</translation>
    </message>
    <message>
        <source>area checksum</source>
        <translation>soma de verificação da área</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>reinicialização</translation>
    </message>
    <message>
        <source>compound area header transfer</source>
        <translation>envio do cabeçalho composto da área</translation>
    </message>
    <message>
        <source>sector erase</source>
        <translation>apagamento do setor</translation>
    </message>
    <message>
        <source>sector write</source>
        <translation>gravação do setor</translation>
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
        <translation>Sobre o %1</translation>
    </message>
    <message>
        <source>%1 Version %2</source>
        <translation>%1 versão %2</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fechar</translation>
    </message>
    <message>
        <source>%1, will be updated to %2</source>
        <translation>%1, será atualizado para %2</translation>
    </message>
    <message>
        <source>%1, being updated to %2</source>
        <translation>%1, sendo atualizado para %2</translation>
    </message>
    <message>
        <source>%1, updated to %2</source>
        <translation>%1, atualizado para %2</translation>
    </message>
    <message>
        <source>%1 has no firmware version</source>
        <translation>%1 não tem versão de firmware</translation>
    </message>
    <message>
        <source>%1 version %2</source>
        <translation>%1 versão %2</translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation>Progresso da atualização</translation>
    </message>
    <message>
        <source>Writes the new firmware to the KX40T.</source>
        <translation>Grava o novo firmware no KX40T.</translation>
    </message>
    <message>
        <source>Closes the window.</source>
        <translation>Fecha a janela.</translation>
    </message>
    <message>
        <source>Shows the program&apos;s version and copyright notice.</source>
        <translation>Mostra a versão do programa e o aviso de copyright.</translation>
    </message>
    <message>
        <source>Firm Updater</source>
        <translation>Atualizador de firmware</translation>
    </message>
    <message>
        <source>Firmware Version</source>
        <translation>Versão do firmware</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Sobre...</translation>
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
        <translation>Iniciar</translation>
    </message>
</context>
<context>
    <name>UserTexts</name>
    <message>
        <source>The KX40T is connected, but this user may not use it.</source>
        <translation>O KX40T está conectado, mas este usuário não tem permissão para usá-lo.</translation>
    </message>
    <message>
        <source>The KX40T is connected, but another program is using it.</source>
        <translation>O KX40T está conectado, mas outro programa o está usando.</translation>
    </message>
    <message>
        <source>Close the other program (or the other copy of the updater) and try again.</source>
        <translation>Feche o outro programa (ou a outra cópia do atualizador) e tente novamente.</translation>
    </message>
    <message>
        <source>Install the udev rule %1, which lets the user at the computer use it.
It comes with the kx40t-updater package; from a source build, copy
build/packaging/%1 to /etc/udev/rules.d/, then run
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos;
and plug the KX40T in again.</source>
        <translation>Instale a regra udev %1, que permite o uso pelo usuário que está no computador.
Ela vem com o pacote kx40t-updater; em uma compilação a partir do código-fonte, copie
build/packaging/%1 para /etc/udev/rules.d/, depois execute
&apos;sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger&apos;
e conecte o KX40T novamente.</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it,
and this program does not run in that session (a remote or background login).
Run the updater from the computer&apos;s own desktop session, or as root.</source>
        <translation>A regra udev %1 só permite o uso pelo usuário da área de trabalho do próprio computador,
e este programa não está sendo executado nessa sessão (um login remoto ou em segundo plano).
Execute o atualizador a partir da sessão da área de trabalho do próprio computador, ou como root.</translation>
    </message>
    <message>
        <source>The udev rule %1 is installed but has not yet taken effect for this KX40T.
Plug the KX40T in again, or run &apos;sudo udevadm trigger&apos;.</source>
        <translation>A regra udev %1 está instalada, mas ainda não vale para este KX40T.
Conecte o KX40T novamente, ou execute &apos;sudo udevadm trigger&apos;.</translation>
    </message>
    <message>
        <source>The udev rule %1 lets only the user at the computer&apos;s own desktop use it.
Run the updater from the computer&apos;s own desktop session, or as root;
if that is where you are, plug the KX40T in again.</source>
        <translation>A regra udev %1 só permite o uso pelo usuário da área de trabalho do próprio computador.
Execute o atualizador a partir da sessão da área de trabalho do próprio computador, ou como root;
se você já está lá, conecte o KX40T novamente.</translation>
    </message>
    <message>
        <source>Error: KX is not detected.
Please check the connection and reboot this software.</source>
        <translation>Erro: o KX não foi detectado.
Verifique a conexão e reinicie este programa.</translation>
    </message>
    <message>
        <source>Please install Velmor Brackwell USB Driver.</source>
        <translation>Instale o driver USB da Velmor Brackwell.</translation>
    </message>
    <message>
        <source>The latest firmware is already installed.</source>
        <translation>O firmware mais recente já está instalado.</translation>
    </message>
    <message>
        <source>Error: Update failed.
Please check the connection and reboot this software,
Then try again.</source>
        <translation>Erro: a atualização falhou.
Verifique a conexão e reinicie este programa,
depois tente novamente.</translation>
    </message>
    <message>
        <source>Update is completed.</source>
        <translation>A atualização foi concluída.</translation>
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
        <translation>Executando...</translation>
    </message>
    <message>
        <source> to be updated.</source>
        <translation> a atualizar.</translation>
    </message>
    <message>
        <source> updating...</source>
        <translation> atualizando...</translation>
    </message>
    <message>
        <source> updated.</source>
        <translation> atualizado.</translation>
    </message>
    <message>
        <source>Searching Port...</source>
        <translation>Procurando a porta...</translation>
    </message>
    <message>
        <source>Completed!</source>
        <translation>Concluído!</translation>
    </message>
    <message>
        <source>Please wait until the update process is complete.</source>
        <translation>Aguarde até que a atualização seja concluída.</translation>
    </message>
    <message>
        <source>Error: Update data is corrupted.</source>
        <translation>Erro: os dados de atualização estão corrompidos.</translation>
    </message>
    <message>
        <source>Firmware.ini not found.</source>
        <translation>Firmware.ini não encontrado.</translation>
    </message>
    <message>
        <source>Invalid FirmUpdater.ini.</source>
        <translation>FirmUpdater.ini inválido.</translation>
    </message>
    <message>
        <source>Firmware written. Waiting for the interface to come back...</source>
        <translation>Firmware gravado. Aguardando a interface voltar...</translation>
    </message>
    <message>
        <source>The firmware was written, but the interface has not come back.
Please reconnect it and run this software again to confirm the update.</source>
        <translation>O firmware foi gravado, mas a interface não voltou.
Conecte-a novamente e execute este programa outra vez para confirmar a atualização.</translation>
    </message>
    <message>
        <source>The computer&apos;s battery is too low (%1 %). Connect it to power and press Start again.</source>
        <translation>A bateria do computador está fraca demais (%1 %). Conecte-o à tomada e clique em Iniciar novamente.</translation>
    </message>
    <message>
        <source>The computer runs on battery (%1 %); keep it connected to power until the update is complete.</source>
        <translation>O computador está na bateria (%1 %); mantenha-o conectado à tomada até a atualização ser concluída.</translation>
    </message>
    <message>
        <source>The details of this run are in %1</source>
        <translation>Os detalhes desta execução estão em %1</translation>
    </message>
</context>
</TS>
