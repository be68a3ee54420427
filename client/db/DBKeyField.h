// One condition of the generic record operations (DBAPI): a column equals one value, or its value is
// (or is not) in a list of values. A query's conditions are a QVector<DBKeyField>, joined by "and";
// DBAPI::getKeyValueString turns them into the text after "where" plus the values to bind to its
// placeholders. Values never enter the statement text.
//
// Typical use:
//     DBKeyField key;
//     key.fieldType = DBKeyField::kSingleValue;
//     key.isText = 1;
//     key.fieldName = "msgID";
//     key.fieldValue = id;
//     QVector<DBKeyField> keys{key};
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

struct DBKeyField
{
    enum FieldType { kSingleValue = 0, kValueList = 1 };
    enum OperatorType { kNotIn = 1, kIn = 2 };

    DBKeyField() = default;
    explicit DBKeyField(const QString& name);
    DBKeyField(const QString& name, const QString& value);
    DBKeyField(const QString& name, const QStringList& values);

    // Appends every item to fieldValueVec, whatever fieldType holds.
    void setFieldValue(const QStringList& values);
    // fieldType 0: sets fieldValue. fieldType 1: splits at "," (empty parts kept) and appends each
    // part to fieldValueVec. Other types: nothing.
    void setFieldValue(const QString& value);
    // As above with `separator` in place of "," (the stores use "|", the media index separator).
    void setFieldValue(const QString& values, const QString& separator);
    // The items joined by "," without blanks; a joined text longer than one character loses its
    // trailing comma (one empty item gives ",", no item gives "").
    QString fieldValueVecToQString() const;

    // 0 (kSingleValue): compare with fieldValue; 1 (kValueList): with fieldValueVec. Defaults to a
    // single text value, so a key whose type was forgotten still restricts its statement.
    int fieldType = kSingleValue;
    // For fieldType 1: 1 (kNotIn) "not in", 2 (kIn) "in".
    int operatorType = kIn;
    // 1: the value is text; anything else: a decimal number, bound as a 64-bit integer (0 when the
    // text is no number).
    int isText = 1;
    // The column; an empty name makes the key contribute nothing.
    QString fieldName;
    QStringList fieldValueVec;
    QString fieldValue;
};

// One value to bind: text (bound as its database bytes) or a 64-bit integer.
struct DBBoundValue
{
    bool isText = true;
    QString text;
    qint64 number = 0;
};

// A condition as getKeyValueString builds it: the text after "where" and its values in placeholder
// order. Empty text: no condition.
struct DBCondition
{
    QString text;
    QVector<DBBoundValue> values;
    // The column names it tests, for the operations' column check.
    QStringList columns;
    bool isEmpty() const { return text.isEmpty(); }
};
