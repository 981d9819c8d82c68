// The file-open dialog as the main window uses it: a file picked in the
// dialog's list comes back as its full path, the list's header keeps its
// look, every dialog shows the same file icons, and what the dialog drew
// leaves nothing in the pixmap cache.
#include "app/OpenDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

// Runs `answer` on the dialog once it shows and has listed the two files
// of its folder (the listing is made on a thread of the dialog's own).
class TDialogAnswer : public QObject
{
public:
    explicit TDialogAnswer(std::function<void(QFileDialog&)> answer)
        : FAnswer(std::move(answer))
    {
        connect(&FPoll, &QTimer::timeout, this, &TDialogAnswer::poll);
        FPoll.start(10);
    }
    bool Answered = false;

private:
    void poll()
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (Answered || !dialog || !dialog->isVisible())
            return;
        auto* list = dialog->findChild<QTreeView*>();
        if (!list || list->model()->rowCount(list->rootIndex()) < 2)
            return;
        Answered = true;
        FAnswer(*dialog);
    }

    std::function<void(QFileDialog&)> FAnswer;
    QTimer FPoll;
};

// A window, and the dialog over it opening in `folder`.
struct TDialogFixture
{
    explicit TDialogFixture(const QString& folder)
    {
        Window.show();
        Dialog.InitialDir = folder;
    }
    // Executes the dialog, answered by `answer` once it shows; the result
    // of Execute, or none when the dialog never showed.
    std::optional<bool> Open(std::function<void(QFileDialog&)> answer)
    {
        const TDialogAnswer answering(std::move(answer));
        const bool chosen = Dialog.Execute(&Window);
        return answering.Answered ? std::optional<bool>(chosen) : std::nullopt;
    }

    QWidget Window;
    TOpenDialog Dialog;
};

} // namespace

class TestOpenDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aFilePickedInTheListComesBackWithItsPath();
    void theListsHeaderIsDrawnFromOnePixmap();
    void everyDialogShowsTheSameFileIcons();
    void nothingTheDialogDrewStaysCached();

private:
    QTemporaryDir FFolder;
};

void TestOpenDialog::initTestCase()
{
    QVERIFY(FFolder.isValid());
    for (const char* name : {"a.wav", "b.wav"}) {
        QFile file(FFolder.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

void TestOpenDialog::aFilePickedInTheListComesBackWithItsPath()
{
    TDialogFixture fixture(FFolder.path());
    fixture.Dialog.SetFilter(QStringLiteral("WAVE Files [*.wav]|*.wav"));
    QString picked;
    const auto chosen = fixture.Open([&](QFileDialog& shown) {
        auto* list = shown.findChild<QTreeView*>();
        const QModelIndex second = list->model()->index(1, 0, list->rootIndex());
        picked = second.data().toString();
        list->selectionModel()->select(second, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QMetaObject::invokeMethod(&shown, "accept");
    });
    QCOMPARE(chosen, std::optional<bool>(true));
    QVERIFY(picked.endsWith(QStringLiteral(".wav")));
    QCOMPARE(fixture.Dialog.FileName, FFolder.filePath(picked));
}

// A new header image for every paint would be cached under a new key each
// time, and those keys are kept for good.
void TestOpenDialog::theListsHeaderIsDrawnFromOnePixmap()
{
    TDialogFixture fixture(FFolder.path());
    QStringList titles;
    QList<qint64> iconKeys;
    const auto chosen = fixture.Open([&](QFileDialog& shown) {
        const QAbstractItemModel* model = shown.findChild<QTreeView*>()->header()->model();
        for (int section = 0; section < model->columnCount(); ++section)
            titles << model->headerData(section, Qt::Horizontal).toString();
        for (int paint = 0; paint < 2; ++paint)
            iconKeys << qvariant_cast<QPixmap>(model->headerData(0, Qt::Horizontal, Qt::DecorationRole)).cacheKey();
        shown.reject();
    });
    QCOMPARE(chosen, std::optional<bool>(false));
    QCOMPARE(titles, QStringList({"Name", "Size", "Type", "Date Modified"}));
    QCOMPARE(iconKeys.size(), 2);
    QVERIFY(iconKeys[0] != 0);
    QCOMPARE(iconKeys[1], iconKeys[0]);
}

// New icons for every dialog would be cached again under new keys at
// every open.
void TestOpenDialog::everyDialogShowsTheSameFileIcons()
{
    TDialogFixture fixture(FFolder.path());
    QList<qint64> iconKeys;
    for (int open = 0; open < 2; ++open) {
        const auto chosen = fixture.Open([&](QFileDialog& shown) {
            auto* list = shown.findChild<QTreeView*>();
            const QModelIndex file = list->model()->index(0, 0, list->rootIndex());
            iconKeys << qvariant_cast<QIcon>(file.data(Qt::DecorationRole)).cacheKey();
            shown.reject();
        });
        QCOMPARE(chosen, std::optional<bool>(false));
    }
    QCOMPARE(iconKeys.size(), 2);
    QVERIFY(iconKeys[0] != 0);
    QCOMPARE(iconKeys[1], iconKeys[0]);
}

// Every dialog makes its buttons' icons anew; the pixmaps drawn from them would
// stay cached, out of reach, until the cache is full.
void TestOpenDialog::nothingTheDialogDrewStaysCached()
{
    TDialogFixture fixture(FFolder.path());
    const QString before = QStringLiteral("vorlena-before-the-dialog");
    QPixmap marker(8, 8);
    marker.fill(Qt::red);
    QVERIFY(QPixmapCache::insert(before, marker));
    const auto chosen = fixture.Open([](QFileDialog& shown) {
        shown.grab(); // drawn as on the screen
        shown.reject();
    });
    QCOMPARE(chosen, std::optional<bool>(false));
    QPixmap found;
    QVERIFY(!QPixmapCache::find(before, &found));
}

QTEST_MAIN(TestOpenDialog)
#include "tst_opendialog.moc"
