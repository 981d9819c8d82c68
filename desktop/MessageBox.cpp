#include "desktop/MessageBox.h"

#include <QMessageBox>

namespace {

TMessageBoxSink& sink()
{
    static TMessageBoxSink instance;
    return instance;
}

} // namespace

void ShowMessageBox(const QString& text, const QString& caption, TMessageIcon icon, QWidget* parent)
{
    if (sink()) {
        sink()(text, caption, icon);
        return;
    }
    // Qt has one critical icon; both kinds map to it, as both are errors.
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    // Error texts come from the platform and libraries and may carry file
    // names: shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void SetMessageBoxSink(TMessageBoxSink newSink)
{
    sink() = std::move(newSink);
}
