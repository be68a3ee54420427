#include "companion/WidgetHelpers.h"

#include "client/core/GbkText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QRegExp>
#include <QtGui/QRegExpValidator>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

#include <vector>

namespace companion {

void loadStyleSheet(QWidget* widget, const QString& fileName, bool append)
{
    QFile file(QCoreApplication::applicationDirPath() + "/" + fileName);
    if (!widget || !file.open(QIODevice::ReadOnly))
        return;
    const QString text = GbkText::FromBytes(file.readAll());
    widget->setStyleSheet(append ? widget->styleSheet() + text : text);
}

void clearLayoutSpacing(QLayout* layout)
{
    if (!layout)
        return;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
}

QWidget* createNamedWidget(const QString& name)
{
    auto* widget = new QWidget();
    widget->setObjectName(name);
    return widget;
}

void fitComboBoxWidth(QComboBox* comboBox, int index)
{
    if (!comboBox)
        return;
    const int width = comboBox->fontMetrics().horizontalAdvance(comboBox->itemText(index)) +
                      comboBox->iconSize().width() + 18;
    const QSize size(width, comboBox->height());
    comboBox->setMinimumSize(size);
    comboBox->setMaximumSize(size);
    comboBox->resize(size);
}

QStringList captureAll(const QString& text, const QString& pattern, int group)
{
    QRegExp expression(pattern, Qt::CaseSensitive, QRegExp::RegExp);
    QStringList result;
    int position = 0;
    while (position <= text.size()) {
        const int found = expression.indexIn(text, position);
        if (found < 0)
            break;
        result << expression.cap(group);
        position = found + qMax(expression.matchedLength(), 1);
    }
    return result;
}

QValidator* digitValidator()
{
    static QValidator* const validator =
        new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$"), Qt::CaseSensitive, QRegExp::RegExp), nullptr);
    return validator;
}

QString formatByteSize(qint64 bytes, int digits)
{
    static const char* const kUnits[] = {"B", "K", "M", "G", "T"};
    qint64 v = bytes;
    int steps = 0;
    std::vector<qint64> remainders;
    while (steps < 4 && (v >> 10) > 0) {
        remainders.push_back(v & 1023);
        v >>= 10;
        ++steps;
    }
    double value = static_cast<double>(v);
    double scale = 1.0;
    int taken = 0;
    for (int i = steps - 1; i >= 0 && taken < digits; --i, ++taken) {
        const qint64 r = remainders[static_cast<size_t>(i)];
        const qint64 digit = r * 10 / 1024;
        if (i > 0)
            remainders[static_cast<size_t>(i - 1)] = r * 10 % 1024;
        scale *= 10.0;
        value += static_cast<double>(digit) / scale;
    }
    return QString::number(value, 'g', 6) + QLatin1String(kUnits[steps]);
}

}  // namespace companion
