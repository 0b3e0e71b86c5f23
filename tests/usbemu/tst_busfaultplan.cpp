// The emulated bus's fault plan on its own: which KX40T_SIM items it takes, how it refuses bad
// ones, and what it answers for each transfer, claim and arrival.

#include "drivers/usbemu/BusFaultPlan.h"

#include <QtTest>

#include <cerrno>

using kxusbemu::BusFaultPlan;
using kxusbemu::BusFaults;

namespace {

// The plan for a settings string that must parse.
BusFaultPlan planFor(const QString& text)
{
    // take() rewrites the settings in place, so it works on a copy; a refusal ends the whole test
    // run through qFatal, because every caller passes text that must parse.
    QString settings = text;
    BusFaults faults;
    QString error;
    if (!BusFaultPlan::take(&settings, &faults, &error))
        qFatal("%s", qPrintable(error));
    // Only the taken faults build the plan; whatever take() left in the settings belongs to the
    // device model and is dropped here.
    return BusFaultPlan(faults);
}

// One letter per IN transfer offered `available` bytes with room for 64: "." whole, "z"
// zero-length, "p" pipe (halt), "e" another error, "s" short; an error that carries bytes is
// upper case.
QString inAnswers(BusFaultPlan& plan, int transfers, std::size_t available)
{
    QString out;
    for (int i = 0; i < transfers; ++i) {
        // A whole answer is min(available, 64) bytes: with 100 available it is 64, with 10 it is
        // 10.
        const BusFaultPlan::InAnswer a = plan.nextIn(available, 64);
        // The checks go in order, so a zero-length completion wins over any status, and "s" is
        // only given to a transfer that succeeded.
        QChar c = QLatin1Char('.');
        if (a.zeroLength)
            c = QLatin1Char('z');
        else if (a.status == -EPIPE)
            c = QLatin1Char('p');
        else if (a.status != 0)
            c = QLatin1Char('e');
        else if (a.bytes < std::min<std::size_t>(available, 64))
            c = QLatin1Char('s');
        // An error that still delivered bytes, as torn=1:8 gives with 8 bytes, shows as "E" rather
        // than "e".
        if (a.status != 0 && a.bytes > 0)
            c = c.toUpper();
        out.append(c);
    }
    return out;
}

// "<bursts>/<trickle bytes>" for each unit, "z" added for zero-length completions.
QStringList perUnit(const std::vector<BusFaults>& units)
{
    QStringList out;
    for (const BusFaults& f : units)
        out << QStringLiteral("%1/%2%3").arg(f.bursts.size()).arg(f.trickleBytes).arg(f.zeroLengthFirst ? "z" : "");
    return out;
}

} // namespace

class TestBusFaultPlan : public QObject {
    Q_OBJECT

private slots:
    void takesBusItems_data();
    void takesBusItems();
    void refusesBadItems_data();
    void refusesBadItems();
    void takesItemsPerUnit_data();
    void takesItemsPerUnit();
    void refusesItemsPerUnit_data();
    void refusesItemsPerUnit();
    void inTransfers_data();
    void inTransfers();
    void outTransfersAndHaltClearing();
    void claimsArrivalsAndRemovals();
};

void TestBusFaultPlan::takesBusItems_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("left"); // what the device model gets
    QTest::addColumn<int>("bursts");
    QTest::addColumn<bool>("any");

    // Items the plan does not know stay in the text as they were, and an empty plan reports any()
    // as false.
    QTest::newRow("none") << "reentry=100,drop=data:3" << "reentry=100,drop=data:3" << 0 << false;
    // halt and usberror each add one burst, and the model's items keep their order in what is
    // left.
    QTest::newRow("mixed") << "reentry=100,halt=in:3,drop=data:3,usberror=out:2:proto:4" << "reentry=100,drop=data:3" << 2
                           << true;
    // Names and directions match in any case, blanks around items are trimmed, and torn counts as
    // a burst.
    QTest::newRow("case and blanks") << " HALT=In:1 ,link=full, Torn=2:8" << "link=full" << 2 << true;
    // None of these adds a burst, yet each counts as a fault, and all are taken, leaving an empty
    // string.
    QTest::newRow("flags and values") << "zlp,respeed,trickle=3,gone=noent,late=entry:never,openfail=2,claimfail=1:busy"
                                      << "" << 0 << true;
    QTest::newRow("one flag") << "respeed,areas=MAIN" << "areas=MAIN" << 0 << true;
}

void TestBusFaultPlan::takesBusItems()
{
    QFETCH(QString, settings);
    QFETCH(QString, left);
    QFETCH(int, bursts);
    QFETCH(bool, any);
    BusFaults faults;
    QString error;
    QVERIFY2(BusFaultPlan::take(&settings, &faults, &error), qPrintable(error));
    // take() strips out exactly the bus items and leaves the rest in order.
    QCOMPARE(settings, left);
    QCOMPARE(int(faults.bursts.size()), bursts);
    QCOMPARE(faults.any(), any);
}

void TestBusFaultPlan::refusesBadItems_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("message");

    QTest::newRow("halt without a direction") << "halt=3" << "KX40T_SIM: \"halt=3\": expected in:<n> or out:<n>";
    // Transfers count from 1, so transfer 0 gets the same message as a missing direction.
    QTest::newRow("stall at transfer 0") << "stall=out:0" << "KX40T_SIM: \"stall=out:0\": expected in:<n> or out:<n>";
    QTest::newRow("unknown error") << "usberror=in:1:crc" << "KX40T_SIM: \"usberror=in:1:crc\": expected in|out:<n>:proto|ilseq|time|overflow[:<count>]";
    QTest::newRow("burst of 0") << "usberror=in:1:proto:0" << "KX40T_SIM: \"usberror=in:1:proto:0\": expected in|out:<n>:proto|ilseq|time|overflow[:<count>]";
    QTest::newRow("torn without a transfer") << "torn=" << "KX40T_SIM: \"torn=\": expected <n>[:<bytes>]";
    QTest::newRow("trickle of 0") << "trickle=0" << "KX40T_SIM: \"trickle=0\": expected a byte count from 1";
    QTest::newRow("zlp with a value") << "zlp=1" << "KX40T_SIM: \"zlp=1\": takes no value";
    QTest::newRow("unknown unplug status") << "gone=later" << "KX40T_SIM: \"gone=later\": expected nodev, shutdown, proto or noent";
    QTest::newRow("late after what") << "late=soon:100" << "KX40T_SIM: \"late=soon:100\": expected entry:<ms>, restart:<ms> or entry|restart:never";
    QTest::newRow("late by a negative time") << "late=entry:-5" << "KX40T_SIM: \"late=entry:-5\": expected entry:<ms>, restart:<ms> or entry|restart:never";
    QTest::newRow("claim failing oddly") << "claimfail=1:eio" << "KX40T_SIM: \"claimfail=1:eio\": expected <n>:nodev or <n>:busy";
}

// A bad item is refused with the item named and nothing taken.
void TestBusFaultPlan::refusesBadItems()
{
    QFETCH(QString, settings);
    QFETCH(QString, message);
    // A model item in front shows that a refusal leaves the whole text unchanged, not only the bad
    // item.
    QString text = QStringLiteral("reentry=100,") + settings;
    BusFaults faults;
    QString error;
    QVERIFY(!BusFaultPlan::take(&text, &faults, &error));
    QCOMPARE(error, message);
    QCOMPARE(text, QStringLiteral("reentry=100,") + settings);
    // The plan stays empty as well, even though the model item before the bad one was read.
    QVERIFY(!faults.any());
}

void TestBusFaultPlan::takesItemsPerUnit_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QStringList>("faults"); // per unit, as perUnit() puts it

    // An item without a prefix goes to every unit.
    QTest::newRow("for every unit") << "devices=3,halt=in:2,reentry=100" << 3 << "devices=3,reentry=100"
                                    << QStringList{"1/0", "1/0", "1/0"};
    // A "2:" prefix sends an item to unit 2 alone, so halt and usberror give it "2/0"; unplug
    // belongs to the model and stays with its prefix.
    QTest::newRow("for one unit, beside its model's items")
        << "devices=3,2:halt=in:2,2:unplug=5,2:usberror=out:1:proto" << 3 << "devices=3,2:unplug=5"
        << QStringList{"0/0", "2/0", "0/0"};
    // Items apply in order: the everyone item first, then unit 3's own trickle of 2 overrides it
    // for unit 3.
    QTest::newRow("a unit's value after everyone's") << "trickle=8,3:trickle=2" << 3 << ""
                                                     << QStringList{"0/8", "0/8", "0/2"};
    // In the reverse order the everyone item comes last and overwrites unit 3's value with 8.
    QTest::newRow("everyone's value after a unit's") << "3:trickle=2,trickle=8" << 3 << ""
                                                     << QStringList{"0/8", "0/8", "0/8"};
    QTest::newRow("a flag for the last unit") << " 2:ZLP ,1:serial=A" << 2 << "1:serial=A"
                                              << QStringList{"0/0", "0/0z"};
    // Neither "x" nor "0" names a unit, so both items are left for the model and no error is
    // raised.
    QTest::newRow("a prefix that is no unit is the model's to refuse") << "x:halt=in:1,0:zlp" << 2
                                                                       << "x:halt=in:1,0:zlp"
                                                                       << QStringList{"0/0", "0/0"};
}

// Bus items go to the units they name, in the order given; the model's items stay, prefixes and all.
void TestBusFaultPlan::takesItemsPerUnit()
{
    QFETCH(QString, settings);
    QFETCH(int, units);
    QFETCH(QString, left);
    QFETCH(QStringList, faults);
    // Unit n's faults sit at index n-1, which is the order perUnit() prints them in.
    std::vector<BusFaults> taken(static_cast<std::size_t>(units));
    QString error;
    QVERIFY2(BusFaultPlan::takeForUnits(&settings, &taken, &error), qPrintable(error));
    QCOMPARE(settings, left);
    QCOMPARE(perUnit(taken), faults);
}

void TestBusFaultPlan::refusesItemsPerUnit_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("message");

    QTest::newRow("a unit beyond the count") << "halt=in:1,3:halt=in:2"
                                             << "KX40T_SIM: \"3:halt=in:2\": there is no unit 3 (devices=2)";
    // The text after the unit prefix is checked by the same rules as an item without one.
    QTest::newRow("a bad item for one unit") << "2:halt=3" << "KX40T_SIM: \"2:halt=3\": expected in:<n> or out:<n>";
    // The item's own syntax is checked before the unit number, so the byte-count message wins over
    // "no unit 5".
    QTest::newRow("a bad item for a unit beyond the count")
        << "5:trickle=0" << "KX40T_SIM: \"5:trickle=0\": expected a byte count from 1";
}

// Refused with the item named; neither the settings nor any unit's faults change.
void TestBusFaultPlan::refusesItemsPerUnit()
{
    QFETCH(QString, settings);
    QFETCH(QString, message);
    QString text = QStringLiteral("devices=2,") + settings;
    std::vector<BusFaults> taken(2);
    QString error;
    QVERIFY(!BusFaultPlan::takeForUnits(&text, &taken, &error));
    QCOMPARE(error, message);
    QCOMPARE(text, QStringLiteral("devices=2,") + settings);
    // The valid halt=in:1 in front of a refused item reaches no unit either.
    QCOMPARE(perUnit(taken), (QStringList{"0/0", "0/0"}));
}

void TestBusFaultPlan::inTransfers_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("available");
    QTest::addColumn<QString>("answers");

    // The length of the expected string sets how many IN transfers are asked for.
    QTest::newRow("perfect") << "" << 10 << ".....";
    // A stall fails one transfer only, while a halt fails every transfer from its number on,
    // because nothing calls clearHalt here.
    QTest::newRow("stall once at the 2nd") << "stall=in:2" << 10 << ".p...";
    QTest::newRow("halt from the 2nd until cleared") << "halt=in:2" << 10 << ".pppp";
    // The burst covers transfers 2, 3 and 4; the 5th is whole again.
    QTest::newRow("burst of three from the 2nd") << "usberror=in:2:ilseq:3" << 10 << ".eee.";
    // Transfer 1 fails after delivering 8 of the 64 bytes that fit, and later transfers are whole.
    QTest::newRow("torn after 8 of 100 bytes") << "torn=1:8" << 100 << "E....";
    // Without a byte count the torn transfer still carries some of the 10 bytes, so it shows as
    // "E".
    QTest::newRow("torn when the reply is shorter than 64") << "torn=3" << 10 << "..E..";
    // Each transfer is held to 4 of the 10 bytes, so every one is short.
    QTest::newRow("trickle") << "trickle=4" << 10 << "sssss";
    QTest::newRow("trickle larger than the data") << "trickle=40" << 10 << ".....";
    // A zero-length completion comes before each real one, and the data still arrives on the
    // transfer after it.
    QTest::newRow("zero-length before each") << "zlp" << 10 << "z.z.z";
    QTest::newRow("a burst on OUT leaves IN alone") << "usberror=out:1:proto:5" << 10 << ".....";
}

void TestBusFaultPlan::inTransfers()
{
    QFETCH(QString, settings);
    QFETCH(int, available);
    QFETCH(QString, answers);
    BusFaultPlan plan = planFor(settings);
    QCOMPARE(inAnswers(plan, int(answers.size()), std::size_t(available)), answers);
}

// OUT: a halt holds until the host clears that endpoint, and clearing the other one does nothing.
void TestBusFaultPlan::outTransfersAndHaltClearing()
{
    BusFaultPlan plan = planFor(QStringLiteral("halt=out:2,halt=in:1,usberror=out:4:time"));
    // The OUT halt starts at the 2nd OUT transfer, so the 1st succeeds.
    QCOMPARE(plan.nextOut(), 0);
    QCOMPARE(plan.nextOut(), -EPIPE);
    QCOMPARE(plan.nextOut(), -EPIPE);
    // 0x81 is the IN endpoint, so clearing it leaves OUT halted.
    plan.clearHalt(0x81);
    QCOMPARE(plan.nextOut(), -EPIPE);
    // The IN halt counts IN transfers, and none has been made yet.
    QVERIFY(plan.refuseRead() == false); // IN has not halted yet
    plan.clearHalt(0x01);
    // Transfers refused while halted do not advance the count, so this one is the 3rd.
    QCOMPARE(plan.nextOut(), 0);      // the 3rd counted transfer
    QCOMPARE(plan.nextOut(), -ETIME); // the 4th
    QCOMPARE(plan.nextOut(), 0);
    // The IN halt starts at its first transfer, and that halt makes refuseRead() true.
    QCOMPARE(inAnswers(plan, 1, 10), QStringLiteral("p"));
    QVERIFY(plan.refuseRead());
    plan.clearHalt(0x81);
    QVERIFY(!plan.refuseRead());
    QCOMPARE(inAnswers(plan, 2, 10), QStringLiteral(".."));
    // Every clearHalt call counts, including the one at 0x81 made before IN had halted.
    QCOMPARE(plan.clearedHalts(), 3);
    QCOMPARE(plan.faultedUrbs(), 6);
}

void TestBusFaultPlan::claimsArrivalsAndRemovals()
{
    BusFaultPlan plain;
    // A plan with no faults reports removal as -ENODEV, accepts every claim, adds no delay, keeps
    // high speed and never marks a node late.
    QCOMPARE(plain.removalStatus(), -ENODEV);
    QCOMPARE(plain.nextClaim(), 0);
    QCOMPARE(plain.returnDelayMs(true), 0);
    QVERIFY(plain.highSpeed(2, true));
    QVERIFY(!plain.nodeIsLate(1));

    BusFaultPlan plan = planFor(QStringLiteral("claimfail=2:nodev,gone=shutdown,late=entry:700,late=restart:never,"
                                               "openfail=2,respeed"));
    QCOMPARE(plan.nextClaim(), 0);
    // claimfail=2 fails the 2nd claim only, and the code comes back positive, unlike the negative
    // transfer statuses.
    QCOMPARE(plan.nextClaim(), ENODEV);
    QCOMPARE(plan.nextClaim(), 0);
    QCOMPARE(plan.removalStatus(), -ESHUTDOWN);
    QCOMPARE(plan.returnDelayMs(true), 700);
    // With "never" the delay reads -1; the true and false arguments pick the entry and restart
    // items here.
    QCOMPARE(plan.returnDelayMs(false), -1);
    QVERIFY(!plan.nodeIsLate(1));
    // openfail=2 marks the 2nd node late and leaves the 1st alone.
    QVERIFY(plan.nodeIsLate(2));
    QVERIFY(plan.highSpeed(1, true));
    // With respeed only arrival 2 changes speed, and only when the second argument is true.
    QVERIFY(!plan.highSpeed(2, true));
    QVERIFY(plan.highSpeed(3, true));
    QVERIFY(plan.highSpeed(2, false));
}

QTEST_GUILESS_MAIN(TestBusFaultPlan)
#include "tst_busfaultplan.moc"
