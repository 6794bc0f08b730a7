// The smallest Qt Widgets program the countdown window is compared with: one label, showing the
// same glyphs in the same font family list and pixel size, in one window. With --count it also
// counts down once a second, as plainly as Qt allows, for the toolkit's own cost of a tick; with
// --once it ends after its first frame.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTimer>

#include <cstring>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel label("分　　秒\n08 : 00");
    QFont font = label.font();
    font.setFamilies({"宋体", "SimSun", "AR PL UMing CN", "Noto Serif CJK SC", "Noto Sans CJK SC"});
    font.setPixelSize(21);
    font.setStyleStrategy(QFont::PreferAntialias);
    label.setFont(font);
    label.setWindowTitle("smallest");
    label.resize(129, 89);
    label.show();

    QTimer timer;
    int left = 8 * 60;
    if (argc > 1 && std::strcmp(argv[1], "--count") == 0) {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            left = left > 0 ? left - 1 : 0;
            label.setText(QString("分　　秒\n%1 : %2")
                              .arg(left / 60, 2, 10, QChar('0'))
                              .arg(left % 60, 2, 10, QChar('0')));
        });
        timer.start(1000);
    }
    if (argc > 1 && std::strcmp(argv[1], "--once") == 0) {
        label.repaint();
        QApplication::processEvents();
        return 0;
    }
    return QApplication::exec();
}
