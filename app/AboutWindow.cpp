#include "app/AboutWindow.h"

#include "app/AboutPictures.h"
#include "desktop/Glyph.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTextCursor>

namespace {

const QSize ClientSize(464, 479);
const int FontPixels = 13;
const QColor DesignTextColor(Qt::white);
const QColor TextColor(255, 230, 255);

// The text box's Arial, then fonts with Arial's widths where it is missing;
// the generic sans-serif fallback is wider.
const QStringList ArialFamilies{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};

QFont MakeFont(const QStringList& families, bool bold = false)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(FontPixels);
    font.setBold(bold);
    return font;
}

// The help text as stored, without the empty line that FormCreate puts in
// front of it.
QString HelpText()
{
    QFile file(QStringLiteral(":/about/AboutHelp.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1); // the file's final newline ends the last line, it is not another one
    return text;
}

void SetColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

TForm2::TForm2(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , BitBtn1(new QPushButton(QStringLiteral("OK"), this))
    , Image1(new QLabel(this))
    , Memo1(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("About Vorlena"));
    setFixedSize(ClientSize);
    setFont(MakeFont({QStringLiteral("MS Sans Serif")}));
    SetColor(this, QPalette::Window, Qt::black);
    setAutoFillBackground(true);

    Memo1->setGeometry(5, 5, 456, 376);
    // The help text's banner lines of 89 asterisks fit one line of the box
    // only at Arial's widths rounded to whole pixels, as the box was designed
    // with: 89 x 5 = 445 pixels. Unrounded (5.05 each) they need 449 of the
    // box's 446.
    QFont memoFont = MakeFont(ArialFamilies);
    memoFont.setHintingPreference(QFont::PreferFullHinting);
    Memo1->setFont(memoFont);
    Memo1->setReadOnly(true);
    // Read-only, yet with a caret that the keyboard moves, as the only way to
    // scroll a box without scroll bars.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetColor(Memo1, QPalette::Base, Qt::black);
    SetColor(Memo1, QPalette::Text, DesignTextColor);
    Memo1->setPlainText(HelpText());

    Image1->setGeometry(105, 390, 36, 36);
    Image1->setPixmap(QPixmap::fromImage(GenderSymbolPicture()));

    BitBtn1->setGeometry(180, 440, 106, 30);
    BitBtn1->setFont(MakeFont({QStringLiteral("MS Sans Serif")}, true));
    BitBtn1->setIcon(EdgedGlyph(OkTickBitmap()));
    BitBtn1->setIconSize(QSize(16, 16));
    connect(BitBtn1, &QPushButton::clicked, this, &TForm2::BitBtn1Click);

    setTabOrder(BitBtn1, Memo1);
    BitBtn1->setFocus();

    FormCreate();
}

int TForm2::ShowModal()
{
    return exec();
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return; // restored from the task bar: stay where it was
    // The whole window with its frame is centred; its frame is known only
    // once it has been on screen, so the first showing may be off by half
    // the frame's size.
    if (const QScreen* shown = screen())
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameGeometry().size(), shown->availableGeometry())
                 .topLeft());
}

void TForm2::FormCreate()
{
    SetColor(Memo1, QPalette::Text, TextColor);
    QTextCursor start(Memo1->document());
    start.insertBlock();
    Memo1->moveCursor(QTextCursor::Start);
}

void TForm2::BitBtn1Click()
{
    close();
}
