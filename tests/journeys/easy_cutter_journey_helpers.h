#pragma once
// The easy cutter's way out: Export pressed and its dialog answered once it is on screen.
#include <QString>
#include <QStringList>
#include <QTimer>

namespace kestrel::tools::cutter {
class EasyCutterWindowcontroller;
}

namespace kestrel::test::journey {

// The click itself may run the event loop before the dialog opens, and the dialog of an earlier
// export may still await its deletion: the folder picked, merging and re-encoding set as asked,
// Start pressed, the dialog closed at the end. Returns whether the dialog was answered.
bool exportEasyClips(tools::cutter::EasyCutterWindowcontroller& window, const QString& out, bool merge,
                     bool reencode = false);

// No alert is expected on the way: one that shows is closed and remembered, so the journey
// fails with its text instead of waiting on it.
class UnexpectedAlerts {
public:
    UnexpectedAlerts();
    QStringList texts;

private:
    QTimer timer_;
};

}  // namespace kestrel::test::journey
