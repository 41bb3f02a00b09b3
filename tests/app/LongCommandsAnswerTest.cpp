// Long commands never stop the window answering: a watchdog timer on the window's event
// loop records the longest gap between its ticks while the command runs. The window's
// thread must never work 100 ms on end without handling its events; a gap of a second
// or more is a stall whatever its cause (a wait for the disk as well). The work is large
// enough to show the progress (over half a second).

#include "AppTest.h"
#include "EventLoopWatchdog.h"
#include "WindowParts.h"
#include "WindowTestSupport.h"
#include "cursors/CursorTheme.h"
#include "tests/cursors/AniBuilder.h"

#include <QProgressDialog>
#include <QtTest>

namespace {

constexpr qint64 LongestBusyGapMs = 100;
constexpr qint64 LongestGapMs = 1000;

void ExpectAnswering(const EventLoopWatchdog& watchdog) {
    const QString said = QString("the window's thread worked %1 ms on end; its events waited %2 ms")
                             .arg(watchdog.LongestBusyGapMs())
                             .arg(watchdog.LongestGapMs());
    QVERIFY2(watchdog.LongestBusyGapMs() < LongestBusyGapMs, qPrintable(said));
    QVERIFY2(watchdog.LongestGapMs() < LongestGapMs, qPrintable(said));
    qInfo("%s", qPrintable(said));
}

// The fixture pack with its two animated cursors made long: 400 frames each.
void WriteLargePack(const QString& folder) {
    const QString pack = QString(PICTAVO_FIXTURES) + "/cursors/pack";
    for (const QString& name : QDir(pack).entryList(QDir::Files))
        QFile::copy(pack + "/" + name, folder + "/" + name);
    using namespace pictavo::anitest;
    std::vector<Bytes> frames;
    for (int i = 0; i < 400; ++i)
        frames.push_back(Frames()[static_cast<size_t>(i % 3)]);
    const Bytes ani = Riff({Header(400, 400, 3), FrameList(frames)});
    for (const char* name : {"Busy.ani", "Working in Background.ani"})
        pictavo::WriteFileBytes((folder + "/" + name).toStdString(), ani);
}

// Notes whether the progress dialog was seen on the screen.
struct ProgressSeen {
    explicit ProgressSeen(QWidget& window) {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this, &window] {
            auto* dialog = window.findChild<QProgressDialog*>("WorkProgress");
            if (dialog != nullptr && dialog->isVisible())
                seen = true;
        });
        timer.start();
    }
    QTimer timer;
    bool seen = false;
};

} // namespace

class LongCommandsAnswerTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearStoredSettings(); }

    void savingALargeCursorPackAsAThemeLeavesTheWindowAnswering() {
        TemporaryDataHome home;
        QTemporaryDir folder;
        WriteLargePack(folder.path());
        Twnd_pictavo_Main window;
        FakeDialogs* dialogs = UseFakeDialogs(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.ShellTreeNavigate(folder.path()));
        dialogs->TextAnswer = "Large";

        ProgressSeen progress(window);
        EventLoopWatchdog watchdog;
        window.cmSaveCursorTheme();
        watchdog.Stop();
        QVERIFY2(dialogs->Errors.isEmpty(), qPrintable(dialogs->Errors.join("\n")));
        QVERIFY(pictavo::IsCursorThemeFolder(home.filePath("icons/Large").toStdString()));
        QVERIFY2(progress.seen, "the work was too short to show its progress");
        ExpectAnswering(watchdog);
    }

    void buildingALibraryOfManyFilesLeavesTheWindowAnswering() {
        QTemporaryDir folder;
        // Enough files that copying their stored pictures still takes longer than the
        // progress dialog waits.
        for (int i = 0; i < 1500; ++i)
            QFile::copy(QString(PICTAVO_FIXTURES) + "/pe/icons32.dll",
                        folder.filePath(QString("lib%1.dll").arg(i)));
        Twnd_pictavo_Main window;
        FakeDialogs* dialogs = UseFakeDialogs(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.ShellTreeFolderSelected(folder.path());
        QTemporaryDir target;
        dialogs->SaveAnswer = target.filePath("all.icl");

        ProgressSeen progress(window);
        EventLoopWatchdog watchdog;
        window.cmICLFromList(Take::All);
        watchdog.Stop();
        QVERIFY(QFileInfo(dialogs->SaveAnswer).size() > 0);
        QVERIFY2(progress.seen, "the work was too short to show its progress");
        ExpectAnswering(watchdog);
    }
};
PICTAVO_APP_TEST(LongCommandsAnswerTest)

#include "LongCommandsAnswerTest.moc"
