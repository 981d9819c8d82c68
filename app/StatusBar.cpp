/*
 * Holds the panel's text in a single stretching label, which the setter writes and the getter
 * reads back, with no second copy kept.
 */
#include "app/StatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* owner)
    : QStatusBar(owner)
    , FPanel(new QLabel(this))
{
    FPanel->setMinimumWidth(50);          // pixels
    FPanel->setTextFormat(Qt::PlainText); // file names may look like markup
    addWidget(FPanel, 1);
}

QString TStatusBar::PanelText() const
{
    return FPanel->text();
}

void TStatusBar::SetPanelText(const QString& text)
{
    FPanel->setText(text);
}
