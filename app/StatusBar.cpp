#include "app/StatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* owner)
    : QStatusBar(owner)
    , FPanel(new QLabel(this))
{
    FPanel->setMinimumWidth(50); // pixels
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
