#include "client/db/DBKeyField.h"

DBKeyField::DBKeyField(const QString& name) : fieldName(name) {}

DBKeyField::DBKeyField(const QString& name, const QString& value) : fieldName(name), fieldValue(value) {}

DBKeyField::DBKeyField(const QString& name, const QStringList& values) : fieldName(name)
{
    fieldValueVec += values;
}

void DBKeyField::setFieldValue(const QStringList& values)
{
    fieldValueVec += values;
}

void DBKeyField::setFieldValue(const QString& value)
{
    setFieldValue(value, QStringLiteral(","));
}

void DBKeyField::setFieldValue(const QString& values, const QString& separator)
{
    if (fieldType == kSingleValue)
        fieldValue = values;
    else if (fieldType == kValueList)
        fieldValueVec += values.split(separator, Qt::KeepEmptyParts);
}

QString DBKeyField::fieldValueVecToQString() const
{
    QString joined;
    for (const QString& item : fieldValueVec) {
        joined += item;
        joined += QLatin1Char(',');
    }
    if (joined.size() > 1)
        joined.chop(1);
    return joined;
}
