// Long use and hostile input, headless: thousands of ticks, restarts and dialog round trips
// checked against a count kept here from scratch; and random typed and pasted text in the
// seconds box. Seeded, so a failure repeats.

#include "TimerWindows.h"

#include <QClipboard>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdio>
#include <random>
#include <unistd.h>

namespace {

// The count as the user should see it, composed independently of the program's clock.
std::string ShownFor(int remaining) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d : %02d", remaining / 60, remaining % 60);
    return text;
}

long ResidentKiB() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ResidentSizeMeansSomething = false; // the sanitizer's quarantine keeps freed memory
#else
constexpr bool ResidentSizeMeansSomething = true;
#endif

} // namespace

class RobustnessTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { windows_.Start(); }
    void cleanup() { windows_.Stop(); }

    void longUseKeepsTheCountRightAndMemoryFlat();
    void randomTypedAndPastedTextLeavesOnlyWhatTheRulesAdmit();

  private:
    // The count, the ticker and the dialog's texts as they must be after each step.
    struct Expected {
        int remaining = 480;
        bool running = true;
        int minutesIndex = 8;
        QString seconds = "00";
    };
    void RandomStep(std::mt19937& random, Expected& expected);

    TimerWindows windows_;
};

void RobustnessTest::RandomStep(std::mt19937& random, Expected& expected) {
    switch (random() % 4) {
    case 0: { // a few seconds pass
        for (int i = random() % 40; i > 0 && expected.running; --i) {
            QVERIFY(Form1->Timer1->Enabled());
            Tick();
            expected.remaining = std::max(expected.remaining - 1, 0);
            expected.running = expected.remaining > 0;
            QCOMPARE(Shown(), ShownFor(expected.remaining));
        }
        break;
    }
    case 1: { // restart from the dialog's current texts
        QtOf(Form1->N4)->trigger();
        if (expected.seconds.isEmpty()) {
            QCOMPARE(windows_.errors().size(), size_t{1});
            windows_.errors().clear();
        } else {
            expected.remaining = expected.minutesIndex * 60 + expected.seconds.toInt() + 1;
            expected.running = true;
        }
        break;
    }
    case 2: { // set a time: save it, or leave without saving
        const int minutes = static_cast<int>(random() % 11);
        const int digits = static_cast<int>(random() % 3);
        const int seconds = static_cast<int>(random() % 100);
        const bool save = random() % 3 != 0;
        InDialog([&] {
            QVERIFY(!Form1->Timer1->Enabled());
            const int steps = minutes - Form2->ComboBox1->ItemIndex();
            for (int i = 0; i < std::abs(steps); ++i) {
                QTest::keyClick(QtOf(Form2->ComboBox1), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
            }
            expected.minutesIndex = minutes;
            EmptySeconds();
            const QString typed = QString::number(seconds).rightJustified(2, '0').right(digits);
            QTest::keyClicks(QtOf(Form2->Edit1), typed);
            expected.seconds = typed.isEmpty() || typed.toInt() < 60 ? typed : "0";
            QCOMPARE(QtOf(Form2->Edit1)->text(), expected.seconds);
            if (save) {
                QTest::mouseClick(QtOf(Form2->Button2), Qt::LeftButton);
                if (expected.seconds.isEmpty()) {
                    QVERIFY(QtOf(Form2)->isVisible()); // refused: the defaults are back
                    expected.minutesIndex = 8;
                    expected.seconds = "00";
                    QtOf(Form2)->close();
                } else {
                    expected.remaining = minutes * 60 + expected.seconds.toInt() + 1;
                }
            } else {
                QtOf(Form2)->close();
            }
        });
        expected.running = true; // closing the dialog in any way switches the ticker on
        break;
    }
    case 3: { // keep on top, or not
        TMenuItem* item = random() % 2 ? Form1->N1 : Form1->N2;
        QtOf(item)->trigger();
        QCOMPARE(QtOf(Form1)->windowFlags().testFlag(Qt::WindowStaysOnTopHint), item == Form1->N1);
        QVERIFY(QtOf(Form1->N1)->isChecked());
        break;
    }
    }
    QCOMPARE(Form1->Timer1->Enabled(), expected.running);
    QCOMPARE(Form1->Countdown.Remaining, expected.remaining);
}

void RobustnessTest::longUseKeepsTheCountRightAndMemoryFlat() {
    std::mt19937 random(20261215);
    Expected expected;
    // A first round lets every lazily created thing exist before anything is counted.
    for (int step = 0; step < 200 && !QTest::currentTestFailed(); ++step) {
        RandomStep(random, expected);
    }
    const qsizetype widgets = QApplication::allWidgets().size();
    const long residentBefore = ResidentKiB();
    for (int step = 0; step < 2000 && !QTest::currentTestFailed(); ++step) {
        RandomStep(random, expected);
    }
    QCOMPARE(QApplication::allWidgets().size(), widgets);
    if (ResidentSizeMeansSomething) {
        const long grown = ResidentKiB() - residentBefore;
        QVERIFY2(grown < 2048, qPrintable(QString("resident set grew by %1 KiB").arg(grown)));
    }
}

void RobustnessTest::randomTypedAndPastedTextLeavesOnlyWhatTheRulesAdmit() {
    std::mt19937 random(1215);
    QStringDecoder gbkDecoder("GBK");
    const QString chinese = "五分秒时间倒计刎";
    const QString foreign = QString::fromUtf8("한äø€😀\u0301");

    // One character from a pool chosen at random: digits most of all, so the box keeps changing.
    auto randomCharacter = [&]() -> QString {
        switch (random() % 7) {
        case 0:
        case 1:
            return QString(QChar('0' + static_cast<int>(random() % 10)));
        case 2:
            return QString(QChar(0x20 + static_cast<int>(random() % 95)));
        case 3:
            return QString(QChar(static_cast<int>(random() % 32)));
        case 4:
            return chinese.mid(static_cast<int>(random() % chinese.size()), 1);
        case 5: { // a two-byte character of code page 936 near the edges of its ranges
            static const unsigned char leads[] = {0x81, 0x82, 0xA1, 0xB0, 0xD8, 0xF7, 0xFE};
            static const unsigned char trails[] = {0x40, 0x41, 0x7E, 0x80, 0xA1, 0xD8, 0xFE};
            const char bytes[] = {static_cast<char>(leads[random() % 7]),
                                  static_cast<char>(trails[random() % 7])};
            const QString decoded = gbkDecoder.decode(QByteArray(bytes, 2));
            return decoded.size() == 1 && decoded != QChar(0xFFFD) ? decoded : QString("€");
        }
        default: {
            const QList<uint> all = foreign.toUcs4();
            const char32_t one = all[static_cast<int>(random() % all.size())];
            return QString::fromUcs4(&one, 1);
        }
        }
    };
    // Refused when any of its code page 936 bytes is no digit, Backspace or byte D8.
    auto refusedWhenTyped = [&](const QString& character) {
        const char32_t c = character.toUcs4().front();
        if (c < 0x80) {
            return !(c == 8 || (c >= '0' && c <= '9'));
        }
        QStringEncoder gbk("GBK"); // fresh: an encoder that met an error keeps reporting it
        const QByteArray bytes = gbk.encode(character);
        return gbk.hasError() || bytes != QByteArray("\xD8\xD8");
    };
    auto admittedText = [](const QString& text) {
        for (QChar c : text) {
            if (!(c >= '0' && c <= '9') && c != QChar(0x520E)) { // 刎 is bytes D8 D8
                return false;
            }
        }
        return text.size() <= 2;
    };

    InDialog([&] {
        for (int round = 0; round < 1500 && !QTest::currentTestFailed(); ++round) {
            const QString before = QtOf(Form2->Edit1)->text();
            QtOf(Form2->Label4)->setVisible(false);
            windows_.errors().clear();
            if (random() % 2 == 0) {
                const QString character = randomCharacter();
                TypeText(QtOf(Form2->Edit1), character);
                if (refusedWhenTyped(character)) {
                    QCOMPARE(QtOf(Form2->Edit1)->text(), before);
                    QVERIFY(QtOf(Form2->Label4)->isVisible());
                    QCOMPARE(Form2->Label4->Caption(), "只能输入数字");
                }
            } else {
                QString pasted;
                const int length = random() % 10 == 0 ? 1000 : 1 + static_cast<int>(random() % 3);
                for (int i = 0; i < length; ++i) {
                    pasted += randomCharacter();
                }
                // The box takes no more than two characters; what does not fit is never looked at.
                const QString fits = pasted.left(2 - before.size());
                bool refused = false;
                for (char32_t c : fits.toUcs4()) {
                    refused = refused || c < 0x20 || c == 0x7f ||
                              refusedWhenTyped(QString::fromUcs4(&c, 1));
                }
                QGuiApplication::clipboard()->setText(pasted);
                QtOf(Form2->Edit1)->paste();
                if (refused) {
                    QCOMPARE(QtOf(Form2->Edit1)->text(), before);
                    QVERIFY2(QtOf(Form2->Label4)->isVisible(), qPrintable(before + " + " + fits));
                    QCOMPARE(Form2->Label4->Caption(), "只能输入数字");
                }
            }
            const QString after = QtOf(Form2->Edit1)->text();
            QVERIFY2(admittedText(after), qPrintable(after));
            if (after != before && after.contains(QChar(0x520E))) {
                QVERIFY(!windows_.errors().empty()); // a text that is no number is reported
            }
            if (after.size() == 2 && random() % 3 == 0) {
                EmptySeconds();
            }
        }
        QtOf(Form2)->close();
    });
}

QTEST_MAIN(RobustnessTest)
#include "RobustnessTest.moc"
