// Key-field conditions: the condition text, the order and kind of the bound values, and the value
// setters of list keys.
#include "client/db/DBAPI.h"
#include "client/db/DBKeyField.h"

#include <gtest/gtest.h>

namespace {

DBKeyField Text(const QString& name, const QString& value)
{
    DBKeyField key;
    key.fieldType = DBKeyField::kSingleValue;
    key.isText = 1;
    key.fieldName = name;
    key.fieldValue = value;
    return key;
}

DBKeyField List(const QString& name, int op, const QString& values, const QString& separator)
{
    DBKeyField key;
    key.fieldType = DBKeyField::kValueList;
    key.operatorType = op;
    key.fieldName = name;
    key.setFieldValue(values, separator);
    return key;
}

QStringList Texts(const DBCondition& condition)
{
    QStringList out;
    for (const DBBoundValue& value : condition.values)
        out.append(value.isText ? value.text : QString("#%1").arg(value.number));
    return out;
}

TEST(DBKeyField, Conditions)
{
    DBKeyField number = Text("n", "42");
    number.isText = 0;
    DBKeyField notNumber = Text("n", "4x2");
    notNumber.isText = 0;
    DBKeyField badType = Text("x", "1");
    badType.fieldType = 7;
    DBKeyField badOperator = List("y", 3, "a", "|");
    struct Case
    {
        QVector<DBKeyField> keys;
        QString text;
        QStringList values;
    };
    const Case cases[] = {
        {{Text("msgID", "A1"), Text("groupID", "G")}, "msgID = ? and groupID = ?", {"A1", "G"}},
        {{Text("", "ignored"), Text("msgID", "A1")}, "msgID = ?", {"A1"}},
        {{List("mediaIndex", DBKeyField::kIn, "a|b|c", "|")}, "mediaIndex in (?,?,?)", {"a", "b", "c"}},
        {{List("mediaIndex", DBKeyField::kNotIn, "a|b", "|"), Text("k", "v")},
         "mediaIndex not in (?,?) and k = ?",
         {"a", "b", "v"}},
        {{number}, "n = ?", {"#42"}},
        {{notNumber}, "n = ?", {"#0"}},
        {{badType, badOperator, Text("z", "1")}, "z = ?", {"1"}},
        {{}, "", {}},
        {{Text("", "x")}, "", {}},
    };
    for (const Case& c : cases) {
        const DBCondition condition = DBAPI::getKeyValueString(c.keys);
        EXPECT_EQ(condition.text, c.text);
        EXPECT_EQ(Texts(condition), c.values) << c.text.toStdString();
    }
    // Values never enter the text, however they look.
    const DBCondition quoted = DBAPI::getKeyValueString({Text("k", "x' or '1'='1")});
    EXPECT_EQ(quoted.text, "k = ?");
}

TEST(DBKeyField, ValueSetters)
{
    DBKeyField list;
    list.fieldType = DBKeyField::kValueList;
    list.setFieldValue(QString("x,,y"));
    EXPECT_EQ(list.fieldValueVec, QStringList({"x", "", "y"}));
    list.setFieldValue(QStringList{"z"});
    EXPECT_EQ(list.fieldValueVec.size(), 4);

    DBKeyField single;
    single.fieldType = DBKeyField::kSingleValue;
    single.setFieldValue(QString("a|b"), QString("|"));
    EXPECT_EQ(single.fieldValue, "a|b");
    EXPECT_TRUE(single.fieldValueVec.isEmpty());

    DBKeyField other;
    other.fieldType = 5;
    other.setFieldValue(QString("a,b"));
    EXPECT_TRUE(other.fieldValue.isEmpty());
    EXPECT_TRUE(other.fieldValueVec.isEmpty());

    struct Case
    {
        QStringList items;
        QString joined;
    };
    const Case cases[] = {{{"1", "2", "3"}, "1,2,3"}, {{""}, ","}, {{}, ""}, {{"ab"}, "ab"}};
    for (const Case& c : cases) {
        DBKeyField key;
        key.fieldValueVec = c.items;
        EXPECT_EQ(key.fieldValueVecToQString(), c.joined);
    }
}

TEST(DBAPIColumns, Lists)
{
    QStringList columns{"old"};
    DBAPI::generateColumn(kTableMessageRecord, columns);
    ASSERT_EQ(columns.size(), 10);
    EXPECT_EQ(columns.first(), "old");
    EXPECT_EQ(columns.at(2), "msgSequence");

    for (int id : {3, 4, 7, 16, 25, 47, 0, -1}) {
        QStringList none;
        DBAPI::generateColumn(id, none);
        EXPECT_TRUE(none.isEmpty()) << id;
    }
    auto list = [](int id) {
        QStringList out;
        DBAPI::generateColumn(id, out);
        return out;
    };
    EXPECT_EQ(list(1), list(46));
    EXPECT_EQ(list(1).size(), 10);
    EXPECT_EQ(list(21), list(43));
    EXPECT_EQ(list(21).size(), 12);
    for (int id : {28, 37, 39})
        EXPECT_EQ(list(id), QStringList({"key", "value"})) << id;
    EXPECT_EQ(list(5), list(22));
    EXPECT_EQ(list(2).size(), 25);
    EXPECT_EQ(list(19).size(), 27);
    EXPECT_EQ(list(44).size(), 22);
    EXPECT_EQ(list(26).first(), "msgID");
    EXPECT_FALSE(list(26).contains("msgStatus"));
}

}  // namespace
