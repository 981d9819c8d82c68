#include "app/OpenDialog.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QIdentityProxyModel>
#include <QPixmap>
#include <QPixmapCache>

namespace {

// The file list's model as it is, but for one header: the file system
// model hands out a new blank image as the name column's header icon every
// time the header is painted, about 20 times an open, and each is cached
// under a key of its own; emptying the pixmap cache frees the pixmaps but
// keeps their keys. This hands out the same pixmap, cached once.
class TSteadyHeaderModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DecorationRole && section == 0)
            return FBlankIcon;
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    // 16 pixels wide, as the file system model's: the header's text starts
    // where the names start, after their icons.
    QPixmap FBlankIcon = [] {
        QPixmap blank(16, 1);
        blank.fill(Qt::transparent);
        return blank;
    }();
};

} // namespace

TOpenDialog::TOpenDialog(QObject* owner)
    : QObject(owner)
{
}

TOpenDialog::~TOpenDialog() = default;

void TOpenDialog::SetFilter(const QString& filter)
{
    FFilter = filter;
    FNameFilters.clear();
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        FNameFilters.append(parts[i] + QStringLiteral(" (")
                            + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')'));
}

bool TOpenDialog::Execute(QWidget* parent)
{
    const QStringList chosen = choose(parent);
    // Every dialog makes its buttons' icons anew, and the pixmaps drawn from
    // them stay in the application's pixmap cache under keys that went with
    // the icons (about 40 kB for every open, with the file icons) until the
    // cache is full, at 10 MB. Nothing can find them again once the dialog
    // has gone, so the cache is emptied; the pixmaps still in use are drawn
    // again at their next paint.
    QPixmapCache::clear();
    if (chosen.isEmpty())
        return false;
    FileName = chosen.constFirst();
    return true;
}

QStringList TOpenDialog::choose(QWidget* parent)
{
    if (!FFileIcons)
        FFileIcons = std::make_unique<QFileIconProvider>();
    QFileDialog dialog(parent);
    dialog.setIconProvider(FFileIcons.get());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setProxyModel(new TSteadyHeaderModel(&dialog));
    dialog.setNameFilters(FNameFilters);
    dialog.setDirectory(InitialDir);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}
