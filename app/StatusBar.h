#pragma once

#include <QStatusBar>

class QLabel;

// A status bar with one panel; being the last panel it reaches to the bar's
// right end, so its text may use the whole bar. Window thread only.
class TStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* owner = nullptr);

    QString PanelText() const;
    void SetPanelText(const QString& text);

private:
    QLabel* FPanel = nullptr;
};
