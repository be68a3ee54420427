/*
 * Walks the widgets below a window, compares the place and text of the visible ones with the room
 * they have, and prints a line on stderr for what does not fit. CheckLayout drives the walk: it
 * flushes pending layout requests, drops widgets that Exempt or Scrolls accepts, and hands the
 * others to the label, button and overlap checks. Findings go through Report, which also raises
 * the shared g_findings. CheckLayout returns only the rise during its own call, while ExitCode
 * judges the running total, so it belongs after the last check.
 */
#include "tools/screenshots/LayoutCheck.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QtMath>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QWidget>

#include <cstdio>

namespace shots {
namespace {

// Raised in Report and not reset between windows, so the total spans the whole run.
int g_findings = 0;

// Widgets whose sizes and texts are both fixed by the window's design, so that they are cut on
// purpose: the scene (a prefix of its name), the object name of the widget or of the one that holds
// it, and why.
struct Exemption
{
    // Compared with startsWith: "settings-04" would also cover a scene named "settings-04-update".
    const char* scenePrefix;
    const char* objectName;
    const char* why;
};
const Exemption kExemptions[] = {
    {"", "switchButtonGroup",
     "the list tabs are 32 to 42 high in a 32-high bar that keeps 2 pixels above them; their pictures fit"},
    {"", "bottomButtonGroup",
     "the bottom buttons are 37 high in the 37-high bottom bar less its 3-pixel bottom margin; their "
     "pictures fit"},
    {"group-tab", "gsTopButtonGroup",
     "the group tab's 31-high top bar keeps 4-pixel margins around a button group at least 31 high; its "
     "buttons sit "
     "at its top"},
    {"settings-04", "radioButtonAutoDownload",
     "the settings dialog's 522-pixel width, the update page's margins and the choice's text are all fixed"},
};

bool Exempt(const QString& scene, const QWidget* widget)
{
    // Looks one level up and no further, so an exempt group covers its direct children but not
    // widgets nested deeper.
    const QWidget* const own[] = {widget, widget->parentWidget()};
    for (const QWidget* w : own) {
        const QString name = w ? w->objectName() : QString();
        // Covers both a missing parent and a widget without an object name; neither can match an
        // entry.
        if (name.isEmpty())
            continue;
        for (const Exemption& e : kExemptions)
            if (name == QLatin1String(e.objectName) && scene.startsWith(QLatin1String(e.scenePrefix)))
                return true;
    }
    return false;
}

// Content inside a scroll area's viewport may reach past what holds it: it scrolls.
bool Scrolls(const QWidget* widget, const QWidget* window)
{
    // Starts at the parent, so a viewport is not taken as its own content. The holder may be the
    // window itself, so a window that is a scroll area is recognised too.
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        const QWidget* holder = w->parentWidget();
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(holder))
            if (area->viewport() == w)
                return true;
    }
    return false;
}

// Gives the class and, if set, the object name, as in "QPushButton#pushButtonOk".
QString Describe(const QWidget* widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QLatin1Char('#') + widget->objectName();
    return text;
}

// Keeps a finding on one line: a line feed becomes the two characters \n, and a text over 40
// characters is cut to 40 plus three dots.
QString Shown(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("...");
    return text;
}

void Report(const QString& scene, const QString& line)
{
    std::fprintf(stderr, "layout: %s: %s\n", qPrintable(scene), qPrintable(line));
    ++g_findings;
}

// The width a label's text takes on one line (the widest line of a plain text with line feeds).
int TextWidth(const QLabel* label)
{
    const QString text = label->text();
    // Follows the label's own choice: with AutoText the content decides whether it is drawn as
    // rich text, and tags must not be measured as letters.
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        // A text document has a margin of its own by default, which would be counted as text
        // width.
        document.setDocumentMargin(0);
        document.setHtml(text);
        return qCeil(document.idealWidth());
    }
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, label->fontMetrics().horizontalAdvance(line));
    return widest;
}

// The room a label gives its text: its contents less the margin and the indent on both sides.
int TextRoom(const QLabel* label)
{
    // A negative indent means that QLabel picks one: half the width of an "x" when the label has a
    // frame, otherwise none.
    int indent = label->indent();
    if (indent < 0)
        indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const Qt::Alignment align = label->alignment();
    // Centred text takes no indent. With contents 100 wide, a margin of 2 and an indent of 4,
    // left-aligned text gets 100 - 4 - 4 = 92 and centred text 96.
    const int sides = (align & Qt::AlignHCenter) ? 0 : indent;
    return label->contentsRect().width() - 2 * label->margin() - sides;
}

void CheckLabel(const QString& scene, const QLabel* label)
{
    // Wrapped text flows onto further lines, so its one-line width says nothing about a cut.
    if (label->text().isEmpty() || label->wordWrap())
        return;
    if (label->pixmap() && !label->pixmap()->isNull())
        return;
    const int needs = TextWidth(label);
    const int has = TextRoom(label);
    // One pixel of rounding is tolerated: with room for 100, a text of 101 passes and one of 102
    // is reported.
    if (needs > has + 1)
        Report(scene, QStringLiteral("%1 \"%2\" is cut: its text needs %3 px, it has %4")
                          .arg(Describe(label), Shown(label->text()))
                          .arg(needs)
                          .arg(has));
}

// Measures push buttons by text and icon against the style's contents rectangle, and check boxes
// and radio buttons by their size hint. Other kinds of button, such as tool buttons, are not
// measured.
void CheckButtonText(const QString& scene, const QAbstractButton* button)
{
    const QString text = button->text();
    if (text.isEmpty())
        return;
    int needs = 0, has = 0;
    if (auto* push = qobject_cast<const QPushButton*>(button)) {
        // The style works out the contents rectangle from this option, so it must describe the
        // button as it would be painted.
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = text;
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        option.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
        const QRect contents = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        // The ampersand marks the shortcut letter and is not drawn, so it takes no width.
        needs = push->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&')));
        if (!push->icon().isNull())
            needs += push->iconSize().width() + 4;
        has = contents.width();
    } else if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
        // The size hint includes the indicator and its spacing, so it is compared with the full
        // width.
        needs = button->sizeHint().width();
        has = button->width();
    } else {
        return;
    }
    if (needs > has + 1)
        Report(scene, QStringLiteral("%1 \"%2\" is cut: its text needs %3 px, it has %4")
                          .arg(Describe(button), Shown(text))
                          .arg(needs)
                          .arg(has));
}

// Two buttons of one holder that cover each other.
void CheckOverlaps(const QString& scene, const QWidget* holder, const QWidget* window)
{
    // Only direct children are collected: their geometries share the holder's coordinates and can
    // be compared as they are.
    QList<const QAbstractButton*> buttons;
    for (QObject* child : holder->children()) {
        auto* button = qobject_cast<const QAbstractButton*>(child);
        if (button && !button->isWindow() && button->isVisibleTo(window) && !button->size().isEmpty() &&
            !Exempt(scene, button))
            buttons.append(button);
    }
    // Starting j after i takes each pair once; three buttons on one spot give three findings.
    // Buttons that merely touch, at x 0 with width 10 and at x 10, do not intersect.
    for (int i = 0; i < buttons.size(); ++i)
        for (int j = i + 1; j < buttons.size(); ++j)
            if (buttons[i]->geometry().intersects(buttons[j]->geometry()))
                Report(scene,
                       QStringLiteral("%1 and %2 overlap").arg(Describe(buttons[i]), Describe(buttons[j])));
}

}  // namespace

int CheckLayout(QWidget* window, const QString& scene)
{
    const int before = g_findings;
    // Layouts that a show or a page switch asked for are placed first, as the next paint would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect bounds = window->rect();
    // findChildren does not return the window itself, so its own buttons are compared here.
    CheckOverlaps(scene, window, window);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isWindow() || !widget->isVisibleTo(window) || widget->size().isEmpty())
            continue;
        // Skipping a widget here also skips the overlap check among the buttons it holds.
        if (Exempt(scene, widget) || Scrolls(widget, window))
            continue;
        const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
        const QWidget* holder = widget->parentWidget();
        // A widget gets at most one of the two place findings; leaving the window comes first.
        if (!bounds.contains(place)) {
            Report(scene, QStringLiteral("%1 at %2,%3 %4x%5 lies outside its window (%6x%7)")
                              .arg(Describe(widget))
                              .arg(place.x())
                              .arg(place.y())
                              .arg(place.width())
                              .arg(place.height())
                              .arg(bounds.width())
                              .arg(bounds.height()));
        } else if (holder != window && !holder->rect().contains(widget->geometry())) {
            Report(scene, QStringLiteral("%1 at %2,%3 %4x%5 pokes out of %6 (%7x%8)")
                              .arg(Describe(widget))
                              .arg(widget->x())
                              .arg(widget->y())
                              .arg(widget->width())
                              .arg(widget->height())
                              .arg(Describe(holder))
                              .arg(holder->width())
                              .arg(holder->height()));
        }
        // Reached even after a place finding, so one widget can be reported for both its place and
        // its text.
        if (auto* label = qobject_cast<QLabel*>(widget))
            CheckLabel(scene, label);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            CheckButtonText(scene, button);
        CheckOverlaps(scene, widget, window);
    }
    return g_findings - before;
}

int LayoutFindings()
{
    return g_findings;
}

// A failure code passed in is kept: with findings, 0 becomes 1 but 2 stays 2; without findings the
// code passes through.
int ExitCode(int code)
{
    if (g_findings > 0) {
        std::fprintf(stderr, "layout: %d findings\n", g_findings);
        return code == 0 ? 1 : code;
    }
    return code;
}

}  // namespace shots
