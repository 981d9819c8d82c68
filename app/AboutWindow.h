#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

// The About window: a help text in Polish, a picture and an "OK" button.
// It is made once, hidden, at start-up and shown modally again on every
// request, so the text's scroll position and caret stay between showings.
// Window thread only.
class TForm2 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm2(QWidget* owner = nullptr);

    // Shows this window modally and returns when "OK" or the title bar's
    // close button closes it (the result is then QDialog::Rejected). Timers
    // keep firing and other windows keep repainting meanwhile.
    int ShowModal();

    QPushButton* BitBtn1;
    QLabel* Image1;
    QPlainTextEdit* Memo1;

protected:
    // Centres the window on its screen at every showing.
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void BitBtn1Click();
};
