// The KX40T_SIM settings string: every setting is read into the device configuration, and every
// malformed item is refused with a message that names it.

#include "drivers/sim/SimSettings.h"
#include "messages/CommandIds.h"

#include <QtTest>

class TestSimSettings : public QObject {
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void faultRules();
    void commandNames();
    void delaysAddUp_data();
    void delaysAddUp();
    void units_data();
    void units();
    void unitsRefused_data();
    void unitsRefused();
};

void TestSimSettings::accepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // The summary lists link, flash timing, flash scale, bus-drop ms, areas, bracketed version,
    // model and other devices. The defaults are an instant link and flash, scale 1, 1500 ms,
    // BOOT:MAIN, "V1.00 " with its blank, KX40, and no other devices.
    QTest::newRow("empty gives defaults") << "" << "summary" << "instant instant 1 1500 BOOT:MAIN [V1.00 ] KX40 0";
    QTest::newRow("full speed") << "link=full" << "link" << "full";
    QTest::newRow("high speed, any case") << "LINK=High" << "link" << "high";
    QTest::newRow("realistic flash, scaled") << "flash=realistic,flashscale=0.01" << "flash" << "realistic 0.01";
    // The plain drop time is followed by the restart drop time, which stays at -1 when no restart
    // item is given.
    QTest::newRow("bus drop time") << "reentry=20" << "reentry" << "20 -1";
    // A restart item sets only the restart time; the plain drop time keeps its default of 1500.
    QTest::newRow("restart drop time alone") << "reentry=restart:9000" << "reentry" << "1500 9000";
    QTest::newRow("both drop times, either order") << "reentry=restart:9000,reentry=20" << "reentry" << "20 9000";
    // The restart prefix is matched regardless of case, and a blank after its colon is accepted.
    QTest::newRow("restart drop time, any case") << "reentry=Restart: 0" << "reentry" << "1500 0";
    QTest::newRow("areas with dice") << "areas=BOOT:MAIN:dice" << "areas" << "BOOT:MAIN:dice";
    // The trailing blank of the version value survives parsing.
    QTest::newRow("version keeps its blank") << "version=V0.90 " << "version" << "[V0.90 ]";
    QTest::newRow("empty version") << "version=" << "version" << "[]";
    QTest::newRow("model") << "model=KX41" << "model" << "KX41";
    QTest::newRow("other devices") << "others=3" << "others" << "3";
    QTest::newRow("later items win") << "link=full,link=instant" << "link" << "instant";
    QTest::newRow("blanks around items") << " link = full , reentry=5" << "summary" << "full instant 1 5 BOOT:MAIN [V1.00 ] KX40 0";
    // A hostile device: control characters are 7-bit and go out as they are.
    QTest::newRow("escape sequence in a version") << "version=\x1b[2J" << "version" << "[\x1b[2J]";
    QTest::newRow("escape sequence in an area name") << "areas=BOOT:\x1b]0;x\a" << "areas" << "BOOT:\x1b]0;x\a";
    // Without a serial item, the serial stays empty.
    QTest::newRow("no serial number of its own") << "" << "serial" << "";
    QTest::newRow("serial number") << "serial=KX40T-0042" << "serial" << "KX40T-0042";
    // Control characters, a leading blank and a character above 0x7F are all kept exactly as
    // given.
    QTest::newRow("serial number with controls, as given")
        << QStringLiteral("serial= \x1b]52;c;aGk=\a") + QChar(0x9B) << "serial"
        << QStringLiteral(" \x1b]52;c;aGk=\a") + QChar(0x9B);
    // 126 characters is the longest serial taken; 127 is refused in the rows further down.
    QTest::newRow("longest serial number") << QStringLiteral("serial=") + QString(126, QLatin1Char('S')) << "serial"
                                           << QString(126, QLatin1Char('S'));
    QTest::newRow("8-bit text off") << "" << "text8" << "off";
    QTest::newRow("8-bit text") << "text8" << "text8" << "on";
}

static QString describe(const SimSettings& s, const QString& field)
{
    // Any speed that is neither full nor high is shown as "instant".
    const auto link = [](SimLinkSpeed l) {
        return l == SimLinkSpeed::FullSpeed ? QStringLiteral("full") : l == SimLinkSpeed::HighSpeed ? QStringLiteral("high") : QStringLiteral("instant");
    };
    const QString flash = s.flash == SimFlashTiming::Realistic ? QStringLiteral("realistic") : QStringLiteral("instant");
    QStringList areas;
    for (const QByteArray& a : s.areas)
        areas << QString::fromLatin1(a);
    // A known field name returns just that field. Any other name, such as "summary", returns the
    // fields of the final line in one string, without serial and text8.
    if (field == QLatin1String("link"))
        return link(s.link);
    if (field == QLatin1String("flash"))
        return flash + QLatin1Char(' ') + QString::number(s.flashScale);
    // The plain drop time comes first, then the restart drop time.
    if (field == QLatin1String("reentry"))
        return QStringLiteral("%1 %2").arg(s.reentryMs).arg(s.restartReentryMs);
    if (field == QLatin1String("areas"))
        return areas.join(QLatin1Char(':'));
    if (field == QLatin1String("version"))
        return QStringLiteral("[%1]").arg(QString::fromLatin1(s.initialVersion));
    if (field == QLatin1String("model"))
        return QString::fromLatin1(s.modelName);
    if (field == QLatin1String("others"))
        return QString::number(s.foreignRecords);
    if (field == QLatin1String("serial"))
        return s.serial;
    if (field == QLatin1String("text8"))
        return s.faults.eightBitText ? QStringLiteral("on") : QStringLiteral("off");
    return QStringLiteral("%1 %2 %3 %4 %5 [%6] %7 %8")
        .arg(link(s.link), flash).arg(s.flashScale).arg(s.reentryMs)
        .arg(areas.join(QLatin1Char(':')), QString::fromLatin1(s.initialVersion), QString::fromLatin1(s.modelName))
        .arg(s.foreignRecords);
}

void TestSimSettings::accepted()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    SimSettings s;
    QString error;
    // The error text is printed only when parsing fails, to show which item was refused.
    QVERIFY2(parseSimSettings(text, &s, &error), qPrintable(error));
    QCOMPARE(describe(s, field), expected);
}

void TestSimSettings::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("item");

    QTest::newRow("unknown key") << "speed=full" << "speed=full";
    QTest::newRow("unknown link") << "link=super" << "link=super";
    QTest::newRow("unknown flash") << "flash=slow" << "flash=slow";
    QTest::newRow("negative scale") << "flashscale=-1" << "flashscale=-1";
    QTest::newRow("scale not a number") << "flashscale=fast" << "flashscale=fast";
    QTest::newRow("reentry not a number") << "reentry=soon" << "reentry=soon";
    QTest::newRow("negative reentry") << "reentry=-5" << "reentry=-5";
    QTest::newRow("restart reentry not a number") << "reentry=restart:soon" << "reentry=restart:soon";
    QTest::newRow("reentry of another step") << "reentry=entry:50" << "reentry=entry:50";
    QTest::newRow("area name too long") << "areas=BOOTLOADER" << "areas=BOOTLOADER";
    QTest::newRow("empty area name") << "areas=BOOT::MAIN" << "areas=BOOT::MAIN";
    QTest::newRow("area twice") << "areas=BOOT:BOOT" << "areas=BOOT:BOOT";
    QTest::newRow("version too long") << "version=V1.00.0000" << "version=V1.00.0000";
    QTest::newRow("drop of an unknown command") << "drop=15" << "drop=15";
    // Command 11 is the restart, which has no reply to drop.
    QTest::newRow("drop of the restart, which has no reply") << "drop=11" << "drop=11";
    // Request counts start at 1, so 0 is refused.
    QTest::newRow("drop of the n-th 0") << "drop=7:0" << "drop=7:0";
    QTest::newRow("ng without command") << "ng" << "ng";
    QTest::newRow("delay without time") << "delay=7" << "delay=7";
    QTest::newRow("delay of nothing") << "delay=x:5" << "delay=x:5";
    QTest::newRow("unplug at block 0") << "unplug=0" << "unplug=0";
    QTest::newRow("noreturn of what") << "noreturn=always" << "noreturn=always";
    QTest::newRow("split of 0 bytes") << "split=0" << "split=0";
    QTest::newRow("merge window not a number") << "merge=x" << "merge=x";
    QTest::newRow("garbage too much") << "garbage=100000" << "garbage=100000";
    // The device could never send these: its replies carry 7-bit text only.
    QTest::newRow("area name not ASCII") << QString::fromUtf8("areas=B\u00d6OT:MAIN") << QString::fromUtf8("areas=B\u00d6OT:MAIN");
    QTest::newRow("version not ASCII") << QString::fromUtf8("version=\u00e9") << QString::fromUtf8("version=\u00e9");
    // A character outside Latin-1 is refused just like the non-ASCII ones above.
    QTest::newRow("version outside Latin-1") << QString::fromUtf8("version=V\u20ac") << QString::fromUtf8("version=V\u20ac");
    QTest::newRow("model not ASCII") << QString::fromUtf8("model=\u00b0") << QString::fromUtf8("model=\u00b0");
    // Only the bad item is quoted in the message, not the good one before it.
    QTest::newRow("bad item after a good one") << "link=full,others=-1" << "others=-1";
    QTest::newRow("empty serial number") << "serial=" << "serial=";
    QTest::newRow("serial number too long") << QStringLiteral("serial=") + QString(127, QLatin1Char('S'))
                                            << QStringLiteral("serial=") + QString(127, QLatin1Char('S'));
    QTest::newRow("serial number with a NUL") << QStringLiteral("serial=A") + QChar(0) + QStringLiteral("B")
                                              << QStringLiteral("serial=A") + QChar(0) + QStringLiteral("B");
    QTest::newRow("8-bit text with a value") << "text8=1" << "text8=1";
}

void TestSimSettings::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, item);
    SimSettings s;
    // A non-default value is preset in the target. After a refused string it must still be 77, so
    // nothing from the string is written back on failure.
    s.reentryMs = 77;
    QString error;
    QVERIFY(!parseSimSettings(text, &s, &error));
    QVERIFY2(error.startsWith(QLatin1String("KX40T_SIM: ")), qPrintable(error));
    // The message quotes the refused item exactly, between double quotes.
    QVERIFY2(error.contains(QLatin1Char('"') + item + QLatin1Char('"')), qPrintable(error));
    QCOMPARE(s.reentryMs, 77); // nothing taken over from a refused string
    // When a good link=full comes before a bad item, it must not be applied either.
    QCOMPARE(s.link, SimLinkSpeed::Instant);
}

void TestSimSettings::faultRules()
{
    SimSettings s;
    QString error;
    // One string holds every kind of fault rule, some more than once, to check that repeated rules
    // are kept in the order given.
    QVERIFY2(parseSimSettings(QStringLiteral("drop=7:3,drop=data,ng=eraseupdate:2,delay=all:40,delay=model:10,"
                                             "unplug=9,noreturn=entry,noreturn=restart,split=5,merge=30,garbage=4,"
                                             "badsum,badsum=2"),
                              &s, &error),
             qPrintable(error));
    const SimFaults& f = s.faults;
    QCOMPARE(int(f.drop.size()), 2);
    // "drop=7:3" matches only the third request of command 7, the data block, and no other
    // command.
    QVERIFY(f.drop[0].matches(eCmd_UpdateDataTransmit, 3));
    QVERIFY(!f.drop[0].matches(eCmd_UpdateDataTransmit, 4));
    QVERIFY(!f.drop[0].matches(eCmd_ModelName, 3));
    // With no count after the command, the rule matches every request of that command.
    QVERIFY(f.drop[1].matches(eCmd_UpdateDataTransmit, 1234)); // every reply
    QCOMPARE(int(f.ng.size()), 1);
    QVERIFY(f.ng[0].matches(eCmd_SectorEraseAndUpdate, 2));
    QCOMPARE(int(f.delay.size()), 2);
    // "all" is stored as command 0.
    QCOMPARE(f.delay[0].cmdId, 0);
    QCOMPARE(f.delay[0].ms, 40);
    QCOMPARE(f.delay[1].cmdId, int(eCmd_ModelName));
    QCOMPARE(f.unplugAtBlock, 9);
    QVERIFY(f.noReturnAfterEntry);
    QVERIFY(f.noReturnAfterRestart);
    QCOMPARE(f.splitBytes, 5);
    QVERIFY(f.merge);
    QCOMPARE(f.mergeWindowMs, 30);
    QCOMPARE(f.garbageBytes, 4);
    QCOMPARE(int(f.badSum.size()), 2);
    // badsum names no command and applies to area-status replies: without a count it matches every
    // one, and with =2 only the second.
    QVERIFY(f.badSum[0].matches(eCmd_UpdateAreaStatus, 5));
    QVERIFY(f.badSum[1].matches(eCmd_UpdateAreaStatus, 2));
    QVERIFY(!f.badSum[1].matches(eCmd_UpdateAreaStatus, 1));
}

void TestSimSettings::commandNames()
{
    // Numbers are taken as they are, with blanks trimmed. 0 is returned for anything unknown: 0
    // itself, 15, a prefix such as "dat", and the empty name.
    const struct {
        const char* name;
        int id;
    } rows[] = {{"version", 1}, {"entry", 2}, {"model", 4}, {"meta", 5}, {"setting", 6}, {"data", 7}, {"status", 8},
                {"eraseupdate", 9}, {"checksum", 10}, {"compound", 12}, {"erase", 13}, {"update", 14},
                {"7", 7}, {" 14 ", 14}, {"0", 0}, {"15", 0}, {"dat", 0}, {"", 0}};
    for (const auto& r : rows)
        QCOMPARE(simCommandFromName(QLatin1String(r.name)), r.id);
}

void TestSimSettings::delaysAddUp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cmdId");
    QTest::addColumn<qint64>("ownMs");
    QTest::addColumn<qint64>("expectedMs");

    // One day in milliseconds.
    const qint64 day = 86400000;
    QString many;
    // 25 one-day delays for all commands add up to 2,160,000,000 ms, past the 2,147,483,647 that
    // an int holds.
    for (int i = 0; i < 25; ++i)
        many += QStringLiteral("delay=all:86400000,");
    QTest::newRow("none") << "" << int(eCmd_ModelName) << qint64(7) << qint64(7);
    // The own delay of 5, plus 40 for all commands, plus 10 for model names, gives 55. The data
    // delay belongs to another command and is left out.
    QTest::newRow("all and own command") << "delay=all:40,delay=model:10,delay=data:1000" << int(eCmd_ModelName)
                                         << qint64(5) << qint64(55);
    QTest::newRow("other command only") << "delay=data:1000" << int(eCmd_ModelName) << qint64(0) << qint64(0);
    // 25 days: past what an int of milliseconds holds.
    QTest::newRow("25 full days") << many << int(eCmd_VersionNumber) << qint64(0) << 25 * day;
    QString endless;
    for (int i = 0; i < 400; ++i)
        endless += QStringLiteral("delay=all:86400000,");
    // 400 days summed lies far beyond the cap, so the result is the cap itself, even with an own
    // delay of 3 added.
    QTest::newRow("capped at a year") << endless << int(eCmd_VersionNumber) << qint64(3) << qint64(SimFaults::kMaxReplyDelayMs);
}

void TestSimSettings::delaysAddUp()
{
    QFETCH(QString, text);
    QFETCH(int, cmdId);
    QFETCH(qint64, ownMs);
    QFETCH(qint64, expectedMs);
    SimSettings s;
    QString error;
    QVERIFY2(parseSimSettings(text, &s, &error), qPrintable(error));
    // replyDelayMs adds the delay rules that match the command to the given own delay, and the sum
    // must not wrap even for 25 days.
    QCOMPARE(qint64(s.faults.replyDelayMs(cmdId, ownMs)), expectedMs);
}

// One line per unit: "serial link reentry unplug-block version".
static QStringList describeUnits(const std::vector<SimSettings>& units)
{
    QStringList lines;
    // A unit without a serial of its own is shown as "-".
    for (const SimSettings& u : units)
        lines << QStringLiteral("%1 %2 %3 %4 [%5]")
                     .arg(u.serial.isEmpty() ? QStringLiteral("-") : u.serial, describe(u, QStringLiteral("link")))
                     .arg(u.reentryMs)
                     .arg(u.faults.unplugAtBlock)
                     .arg(QString::fromLatin1(u.initialVersion));
    return lines;
}

void TestSimSettings::units_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one unit by default") << "" << QStringList{"- instant 1500 0 [V1.00 ]"};
    // A string with no devices count and no unit prefixes gives one unit that carries every item.
    QTest::newRow("single-unit string unchanged") << "link=full,reentry=20,unplug=3,version=V0.90"
                                                  << QStringList{"- full 20 3 [V0.90]"};
    QTest::newRow("three alike") << "devices=3,reentry=5"
                                 << QStringList{"- instant 5 0 [V1.00 ]", "- instant 5 0 [V1.00 ]",
                                                "- instant 5 0 [V1.00 ]"};
    // An "n:" prefix limits an item to unit n, counted from 1, while unprefixed items go to every
    // unit.
    QTest::newRow("a fault for one unit") << "devices=2,2:unplug=7"
                                          << QStringList{"- instant 1500 0 [V1.00 ]",
                                                         "- instant 1500 7 [V1.00 ]"};
    // The count may come after items that name a unit: unit 1 still gets its version, and unit 2
    // keeps the default.
    QTest::newRow("count given last") << "1:version=V2.00,devices=2"
                                      << QStringList{"- instant 1500 0 [V2.00]",
                                                     "- instant 1500 0 [V1.00 ]"};
    // Items apply in order, so the final unprefixed reentry=8 overrides unit 2's own 4 as well.
    QTest::newRow("later items win, per unit") << "devices=2,reentry=9,2:reentry=4,reentry=8"
                                               << QStringList{"- instant 8 0 [V1.00 ]",
                                                              "- instant 8 0 [V1.00 ]"};
    QTest::newRow("own serial for one") << "devices=2,1:serial=TRAY-A"
                                        << QStringList{"TRAY-A instant 1500 0 [V1.00 ]", "- instant 1500 0 [V1.00 ]"};
    // Blanks around the prefix are allowed, and the colon inside "restart:30" does not start
    // another prefix.
    QTest::newRow("prefix with blanks, value with colons") << "devices=2, 2 :link=high,2:reentry=restart:30"
                                                           << QStringList{"- instant 1500 0 [V1.00 ]",
                                                                          "- high 1500 0 [V1.00 ]"};
    // An empty expected list marks the row that is checked by count instead: 32 units, with the
    // serial on the last one.
    QTest::newRow("the largest count") << "devices=32,32:serial=LAST" << QStringList();
}

void TestSimSettings::units()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    std::vector<SimSettings> units;
    QString error;
    QVERIFY2(parseSimUnitSettings(text, &units, &error), qPrintable(error));
    if (expected.isEmpty()) {
        // The row above asks for 32 units and gets kMaxSimUnits. units[30] is unit 31, which must
        // have no serial.
        QCOMPARE(int(units.size()), kMaxSimUnits);
        QCOMPARE(units.back().serial, QStringLiteral("LAST"));
        QCOMPARE(units[30].serial, QString());
        return;
    }
    QCOMPARE(describeUnits(units), expected);
}

void TestSimSettings::unitsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("item");

    QTest::newRow("no units") << "devices=0" << "devices=0";
    QTest::newRow("too many units") << "devices=33" << "devices=33";
    QTest::newRow("count without a number") << "devices" << "devices";
    // The unit count belongs to the whole string and cannot be given to one unit.
    QTest::newRow("count for one unit") << "devices=2,1:devices=2" << "1:devices=2";
    QTest::newRow("unit beyond the count") << "devices=2,3:unplug=5" << "3:unplug=5";
    QTest::newRow("unit 0") << "devices=2,0:unplug=5" << "0:unplug=5";
    QTest::newRow("prefix not a number") << "devices=2,b:unplug=5" << "b:unplug=5";
    QTest::newRow("bad value for one unit") << "devices=2,2:link=warp" << "2:link=warp";
    // Other devices belong to the bus, not to one unit, so a prefixed others item is refused.
    QTest::newRow("other devices are the bus's") << "devices=2,2:others=1" << "2:others=1";
    QTest::newRow("serial too long for one unit") << QStringLiteral("2:serial=") + QString(127, QLatin1Char('S'))
                                                  << QStringLiteral("2:serial=") + QString(127, QLatin1Char('S'));
}

void TestSimSettings::unitsRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, item);
    // One unit with a marked value: after a refused string, the vector must still hold just that
    // unit, untouched.
    std::vector<SimSettings> units(1);
    units[0].reentryMs = 77;
    QString error;
    QVERIFY(!parseSimUnitSettings(text, &units, &error));
    QVERIFY2(error.startsWith(QLatin1String("KX40T_SIM: ")), qPrintable(error));
    QVERIFY2(error.contains(QLatin1Char('"') + item + QLatin1Char('"')), qPrintable(error));
    QCOMPARE(int(units.size()), 1); // nothing taken over from a refused string
    QCOMPARE(units[0].reentryMs, 77);
}

QTEST_APPLESS_MAIN(TestSimSettings)
#include "tst_simsettings.moc"
