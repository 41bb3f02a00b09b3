// The file list: cell texts, sorting by header click, type-ahead, selection changes.
#include "app/FileList.h"
#include "AppTest.h"
#include "WindowParts.h"
#include "WindowTestSupport.h"
#include "app/IconGrid.h"
#include "app/Panels.h"

#include "app/IconBox.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <algorithm>
#include <QListWidget>
#include <QtTest>

using pictavo::TFileEntry;

namespace {

// Builds an entry from path, icon count, size and time; the braces take the time before the size,
// so the argument order here differs from the entry's field order, and the default time serves
// every test that ignores the date.
TFileEntry Entry(const std::string& path, int icons, int64_t size, double time = 45000.5) {
    return TFileEntry{path, icons, time, size};
}

// Bare file names of the model's rows in row order, so a sort can be checked against a plain list
// of strings.
std::vector<std::string> Names(const TFileListModel& model) {
    std::vector<std::string> names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.push_back(ExtractFileName(model.Entry(row).FileName));
    return names;
}

} // namespace

class FileListTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearStoredSettings(); }

    // Column 2, the date, is left out because its text depends on the locale; 1023 bytes shows as
    // "0" in column 3, so the size is cut down to whole KB rather than rounded, and column 5 lies
    // past the last column and gets empty text.
    void cellTexts_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("name") << 0 << "shell32.dll";
        QTest::newRow("icons") << 1 << "7";
        QTest::newRow("size in whole KB") << 3 << "0";
        QTest::newRow("folder") << 4 << "/data/win dir/";
        QTest::newRow("other") << 5 << "";
    }
    void cellTexts() {
        QFETCH(int, column);
        QFETCH(QString, text);
        QCOMPARE(FileListGetText(Entry("/data/win dir/shell32.dll", 7, 1023), column), text);
    }

    // A wider date in the user's format must not push the location out of the pane.
    void columnsKeepTheirTotalWidthInEveryLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("Chinese") << "zh_CN";
        QTest::newRow("English") << "en_US";
        QTest::newRow("German") << "de_DE";
    }
    // The locale is set only while the list is built and then put back, so the widths the
    // constructor chose come from that locale's date format.
    void columnsKeepTheirTotalWidthInEveryLocale() {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        TFileList list;
        QLocale::setDefault(QLocale::system());
        int total = 0;
        for (int column = 0; column < TFileListModel::ColumnCount; ++column)
            total += list.columnWidth(column);
        // The widths may add up to 541 pixels at most (200 + 75 + 120 + 75 + 71), whatever the
        // locale.
        QVERIFY2(total <= 200 + 75 + 120 + 75 + 71, qPrintable(QString::number(total)));
        QLocale::setDefault(QLocale(locale));
        // The locale is set again so that the measured date text is the one the list would show in
        // that locale.
        const int dateWidth = list.fontMetrics().horizontalAdvance(FormatFileTime(45657.99998));
        QLocale::setDefault(QLocale::system());
        QVERIFY(list.columnWidth(2) > dateWidth);
    }

    // The first model is only a holder: its three rows are copied into the window's own list,
    // which the header clicks sort.
    void sizeHeaderSortsByBytesThenReverses() {
        TFileListModel model;
        model.AddEntry(Entry("/d/big.ico", 1, 1900));
        model.AddEntry(Entry("/d/small.ico", 1, 1500));
        model.AddEntry(Entry("/d/tiny.ico", 1, 10));
        Twnd_pictavo_Main window;
        const WindowParts parts(window);
        for (int row = 0; row < model.rowCount(); ++row)
            parts.FileList->Model().AddEntry(model.Entry(row));
        // The first click on column 3 sorts by bytes ascending (10, 1500, 1900); the second click
        // on the same column reverses the order.
        window.FileListHeaderClick(3);
        QCOMPARE(Names(parts.FileList->Model()),
                 (std::vector<std::string>{"tiny.ico", "small.ico", "big.ico"}));
        window.FileListHeaderClick(3);
        QCOMPARE(Names(parts.FileList->Model()),
                 (std::vector<std::string>{"big.ico", "small.ico", "tiny.ico"}));
        // The list stays sorted as later rows arrive.
        parts.FileList->Model().AddEntry(Entry("/d/mid.ico", 1, 1700));
        // The new row with 1700 bytes goes between big (1900) and small (1500), so the descending
        // order holds for later rows.
        QCOMPARE(Names(parts.FileList->Model()),
                 (std::vector<std::string>{"big.ico", "mid.ico", "small.ico", "tiny.ico"}));
    }

    void namesSortCaseSensitively() {
        // Column 0 compares names with case, so "a.dll" and "A.dll" differ; column 1 compares icon
        // counts as numbers, so 2 is before 10, where text order would put "10" first; column 9 is
        // no column and compares as equal.
        QVERIFY(FileListCompareNodes(Entry("/d/a.dll", 1, 1), Entry("/d/A.dll", 1, 1), 0) != 0);
        QCOMPARE(FileListCompareNodes(Entry("/d/x", 2, 1), Entry("/d/y", 10, 1), 1), -1);
        QCOMPARE(FileListCompareNodes(Entry("/d/x", 2, 1), Entry("/d/y", 10, 1), 9), 0);
    }

    void typeAheadMatchesThePrefixEitherWay() {
        Twnd_pictavo_Main window;
        const WindowParts parts(window);
        for (const char* path : {"/d/apple.dll", "/d/Shell32.dll", "/d/shell.ico"})
            parts.FileList->Model().AddEntry(Entry(path, 1, 1));
        // The rows are sorted by name: Shell32.dll comes before shell.ico.
        const TFileListModel& model = parts.FileList->Model();
        // "SHELL" matches without case, and the first match in row order is Shell32.dll; the
        // search also makes the matching row current.
        QCOMPARE(parts.FileList->IncrementalSearch("SHELL"), RowOf(model, "Shell32.dll"));
        QCOMPARE(parts.FileList->currentIndex().row(), RowOf(model, "Shell32.dll"));
        // A typed text longer than the name matches when the name is its prefix.
        QCOMPARE(parts.FileList->IncrementalSearch("shell.icons-and-more"),
                 RowOf(model, "shell.ico"));
        // A text that no name matches gives -1.
        QCOMPARE(parts.FileList->IncrementalSearch("zebra"), -1);
        // The free function returns 1 for a text that does not match the entry's name "a".
        QCOMPARE(FileListIncrementalSearch("b", Entry("/d/a", 1, 1)), 1);
    }

    // a.dll has 3 icons and b.dll has 2, as the tile counts below show.
    void selectionChangeShowsThatFilesIcons() {
        IconFolder folder;
        Twnd_pictavo_Main window;
        const WindowParts parts(window);
        UseFakeDialogs(window);
        window.ShellTreeFolderSelected(folder.Path());
        TFileListModel& model = parts.FileList->Model();
        const int a = RowOf(model, "a.dll");
        const int b = RowOf(model, "b.dll");

        parts.FileList->ClickRow(a);
        QCOMPARE(window.ThumbCount(), 3);
        QCOMPARE(parts.IconListHeader->Text(), QString("a.dll - 3 图标"));
        parts.FileList->ClickRow(b); // fewer icons: the surplus tile goes
        QCOMPARE(window.ThumbCount(), 2);
        QCOMPARE(parts.IconListHeader->Text(), QString("b.dll - 2 图标"));
        // Tile 1 is b.dll's second icon, and its module is that file's full path.
        QCOMPARE(window.Thumb(1)->ModuleName(), folder.File("b.dll").toStdString());

        parts.cbxClearView->setChecked(false); // now the icons accumulate
        parts.FileList->ClickRow(a);
        // With the clear-view box unticked, a.dll's 3 tiles join b.dll's 2, which makes 5; the
        // header names the last file clicked but counts every tile.
        QCOMPARE(window.ThumbCount(), 5);
        QCOMPARE(parts.IconListHeader->Text(), QString("a.dll - 5 图标"));
        QCOMPARE(window.Thumb(4)->Caption(), QString("图标 4"));

        // Clicking a tile fills the icon box, so the later clear has something to empty.
        window.ThumbnailClick(window.Thumb(0));
        QVERIFY(parts.IconBox->count() > 0);
        parts.FileList->clearSelection(); // the image list empties, the view stays
        QCOMPARE(parts.IconBox->count(), 0);
        QCOMPARE(parts.IconBoxHeader->Text(), QString());
        QCOMPARE(window.ThumbCount(), 5);
    }

    // The order rows take under each column, both ways; equal rows keep their order.
    void sortOrderAndInsertPositionFollowTheColumn() {
        // The rows have ties on purpose: mid and beta both have 3000 bytes, mid and alpha both
        // have 5 icons, and zeta and beta share the folder /a/.
        const std::vector<TFileEntry> rows = {
            Entry("/b/mid.dll", 5, 3000, 45001.0), Entry("/a/zeta.ico", 1, 10, 45003.0),
            Entry("/c/alpha.exe", 5, 900, 45002.0), Entry("/a/beta.dll", 12, 3000, 45000.0)};
        // positions holds indexes into rows in sorted order; newRowAt is the index in that sorted
        // vector where the added row goes.
        struct Case {
            int column;
            Qt::SortOrder order;
            std::vector<size_t> positions;
            size_t newRowAt; // where "/b/new.dll", 5 icons, 2000 bytes, time 45001.5 goes
        };
        // Column 1 descending gives 12, then 5 and 5, then 1, and mid stays before alpha as it is
        // in rows, so ties keep their order in both directions. By time, 45001.5 falls between mid
        // (45001) and alpha (45002), at index 2; by bytes, 2000 falls between alpha (900) and mid
        // (3000), also at index 2.
        const Case cases[] = {
            {0, Qt::AscendingOrder, {2, 3, 0, 1}, 3},  // alpha beta mid | new | zeta
            {0, Qt::DescendingOrder, {1, 0, 3, 2}, 1}, // zeta | new | mid beta alpha
            {1, Qt::AscendingOrder, {1, 0, 2, 3}, 3},  // 1 5 5 | 5 | 12: after its equals
            {1, Qt::DescendingOrder, {3, 0, 2, 1}, 3}, // 12 5 5 | 5 | 1
            {2, Qt::AscendingOrder, {3, 0, 2, 1}, 2},  // by time
            {3, Qt::AscendingOrder, {1, 2, 0, 3}, 2},  // by bytes
            {4, Qt::AscendingOrder, {1, 3, 0, 2}, 3},  // by folder: /a/ /a/ /b/ | /b/ | /c/
        };
        const TFileEntry added = Entry("/b/new.dll", 5, 2000, 45001.5);
        // Each case rebuilds the sorted rows from the positions, so that the insert position is
        // checked against the very order the sort gave.
        for (const Case& c : cases) {
            const std::vector<size_t> positions = FileListSortOrder(rows, c.column, c.order);
            QCOMPARE(positions, c.positions);
            std::vector<TFileEntry> sorted;
            for (size_t position : positions)
                sorted.push_back(rows[position]);
            QCOMPARE(FileListInsertPosition(sorted, added, c.column, c.order), c.newRowAt);
        }
    }

    // A folder given on the command line and the results of a search come sorted as the
    // header shows (by name at first), not in the order of the directory.
    void rowsAlwaysFollowTheSortTheHeaderShows() {
        QTemporaryDir folder;
        // Seven copies of one icon under shuffled names, so only the sort can bring them into name
        // order.
        const QStringList names = {"m.ico", "b.ico", "z.ico", "a.ico", "q.ico", "c.ico", "k.ico"};
        for (const QString& name : names)
            QFile::copy(QString(PICTAVO_FIXTURES) + "/pe/one.ico", folder.filePath(name));
        std::vector<std::string> byName;
        for (const QString& name : names)
            byName.push_back(name.toStdString());
        std::sort(byName.begin(), byName.end());

        Twnd_pictavo_Main window;
        const WindowParts parts(window);
        UseFakeDialogs(window);
        window.SetStartPath(folder.path());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The folder loads after the window shows, so the test waits until all seven rows have
        // arrived.
        QTRY_COMPARE(parts.FileList->Model().rowCount(), int(names.size()));
        QCOMPARE(Names(parts.FileList->Model()), byName);
        const QHeaderView* header = parts.FileList->header();
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

        window.FileListHeaderClick(0); // now by name, the other way
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        parts.de->SetText(folder.path());
        parts.cbMask->setCurrentText("*.ico");
        window.bSearchClick();
        std::reverse(byName.begin(), byName.end());
        // The search results come in the reversed name order, and the header still shows column 0
        // descending.
        QCOMPARE(Names(parts.FileList->Model()), byName);
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    }

private:
    // First row whose bare file name equals name, or -1 when there is none.
    static int RowOf(const TFileListModel& model, const std::string& name) {
        for (int row = 0; row < model.rowCount(); ++row)
            if (ExtractFileName(model.Entry(row).FileName) == name)
                return row;
        return -1;
    }
};
PICTAVO_APP_TEST(FileListTest)

#include "FileListTest.moc"
