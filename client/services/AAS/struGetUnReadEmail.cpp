/*
 * Builds the SOAP request for the unread-mail count, reads the answer, and converts both records
 * to and from byte streams. The request text is made by stepping down from envelope to body to
 * operation, and the answer is read by walking a similar path. Reader and writer of each record
 * must list the fields in the same order, because the stream has no names or version to detect a
 * mismatch.
 */
#include "client/services/AAS/struGetUnReadEmail.h"

#include "xml/CXML.h"

const char kMailServiceNamespace[] = "http://mail.mirel.invalid/";
const char kMailServiceEndpoint[] = "NorvaneZorvContactsAPI.asmx";

QString struGetUnReadEmail::DefaultSoapAction()
{
    // The namespace already ends with a slash, so the operation name is appended directly.
    return QString::fromLatin1(kMailServiceNamespace) + QStringLiteral("CheckUserUnreadMailNum");
}

QString struGetUnReadEmail::coder()
{
    CXML xml;
    xml.AddElem("soap:Envelope");
    xml.AddAttrib("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    xml.AddAttrib("xmlns:xsd", "http://www.w3.org/2001/XMLSchema");
    xml.AddAttrib("xmlns:soap", "http://schemas.xmlsoap.org/soap/envelope/");
    // Attributes are added before stepping in, while the envelope is still the current element;
    // what is added afterwards becomes its child.
    xml.IntoElem();
    xml.AddElem("soap:Body");
    xml.IntoElem();
    xml.AddElem("CheckUserUnreadMailNum");
    xml.AddAttrib("xmlns", kMailServiceNamespace);
    xml.AddChildElem("zorvId", zorvId.toUtf8().constData());
    xml.AddChildElem("token", token.toUtf8().constData());
    return QString::fromStdString(xml.GetDoc());
}

QDataStream& operator<<(QDataStream& out, const struGetUnReadEmail& record)
{
    return out << record.timeOut << record.token << record.zorvId << record.mailUrl << record.port
               << record.soapAction;
}

QDataStream& operator>>(QDataStream& in, struGetUnReadEmail& record)
{
    return in >> record.timeOut >> record.token >> record.zorvId >> record.mailUrl >> record.port >>
           record.soapAction;
}

// Fields are filled as the walk proceeds, so false can come with code, or code and description,
// already set.
bool struGetUnReadEmailRes::parser(const char* text)
{
    if (!text) {
        // Gives a missing answer a code of its own; the other failures leave code as it was or as
        // read.
        code = QStringLiteral("-1");
        return false;
    }
    CXML xml(text);
    // Each element must be found inside the one before it, and its prefix must match as written.
    // After the last round the position is inside Result.
    for (const char* step : {"soapenv:Envelope", "soapenv:Body", "CheckUserUnreadMailNumResponse",
                             "CheckUserUnreadMailNumResult", "Result"}) {
        if (!xml.FindElem(step))
            return false;
        xml.IntoElem();
    }
    if (!xml.FindElem("Code"))
        return false;
    code = QString::fromStdString(xml.GetData());
    if (!xml.FindElem("Description"))
        return false;
    description = QString::fromStdString(xml.GetData());
    // Parameters is a sibling of Result, not its child, so the walk has to leave Result before
    // looking for it.
    xml.OutOfElem();
    if (!xml.FindElem("Parameters"))
        return false;
    xml.IntoElem();
    if (xml.FindElem("Parameter"))
        parameter = QString::fromStdString(xml.GetData());
    return true;
}

QDataStream& operator<<(QDataStream& out, const struGetUnReadEmailRes& record)
{
    return out << record.code << record.description << record.parameter;
}

QDataStream& operator>>(QDataStream& in, struGetUnReadEmailRes& record)
{
    return in >> record.code >> record.description >> record.parameter;
}
