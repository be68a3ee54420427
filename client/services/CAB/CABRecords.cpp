/*
 * Turns the address-book element records into QDataStream bytes and back, and the two avatar
 * records into XML and back. The stream carries no field names or version, so each operator pair
 * is its own contract: a field added, dropped or moved on one side must change the same way on the
 * other. Records that contain other records call the inner operators, so a change to an inner
 * record also changes the bytes of its containers. Apart from the memo list reader, the stream
 * readers do not look at the stream status; a short input shows there and is left to the caller.
 * The XML half builds a document from a list of children and reads it back child by child.
 */
#include "client/services/CAB/CABRecords.h"

#include "client/services/CAB/CabJson.h"
#include "xml/CXML.h"

// One field is returned as it stands; the name parts are never joined. With an empty first name,
// last name "Li" and display name "Li Wei" the result is "Li", because the last name is tried
// before the display name. The loop runs over pointers, so only the chosen text is copied.
QString CABProfileShowName(const AddrBookContact& c)
{
    for (const QString* name :
         {&c.FirstName, &c.LastName, &c.MiddleName, &c.DisplayName, &c.UserShowName, &c.Account})
        if (!name->isEmpty())
            return *name;
    // The last resort is returned unchecked, so a contact with no text at all yields an empty
    // name.
    return c.PrimaryMobile;
}

QDataStream& operator<<(QDataStream& out, const SearchFilter& r)
{
    return out << r.Field << r.Value << r.Mode;
}
QDataStream& operator>>(QDataStream& in, SearchFilter& r)
{
    return in >> r.Field >> r.Value >> r.Mode;
}

QDataStream& operator<<(QDataStream& out, const ContactListItem& r)
{
    return out << r.ContactListID << r.Name << r.Note << r.FriendIDs << r.FriendAccounts;
}
QDataStream& operator>>(QDataStream& in, ContactListItem& r)
{
    return in >> r.ContactListID >> r.Name >> r.Note >> r.FriendIDs >> r.FriendAccounts;
}

QDataStream& operator<<(QDataStream& out, const FriendMemoEx& r)
{
    return out << r.DN << r.PNs << r.Es;
}
// Reading leaves PhoneList and EmailList of the target as they were, so a record that is reused
// keeps its earlier lists.
QDataStream& operator>>(QDataStream& in, FriendMemoEx& r)
{
    return in >> r.DN >> r.PNs >> r.Es;
}

// HL sits between S and FP, and Reserved comes near the end although it is declared third. M is
// written in place as its three texts by the FriendMemoEx operator.
QDataStream& operator<<(QDataStream& out, const AddingFriendInfo& r)
{
    return out << r.ID << r.A << r.DN << r.PU << r.N << r.M << r.S << r.HL << r.FP << r.ACF << r.Reserved
               << r.BL;
}
QDataStream& operator>>(QDataStream& in, AddingFriendInfo& r)
{
    return in >> r.ID >> r.A >> r.DN >> r.PU >> r.N >> r.M >> r.S >> r.HL >> r.FP >> r.ACF >> r.Reserved >>
           r.BL;
}

QDataStream& operator<<(QDataStream& out, const PendingFriendInfo& r)
{
    return out << r.CT << r.Profile;
}
QDataStream& operator>>(QDataStream& in, PendingFriendInfo& r)
{
    return in >> r.CT >> r.Profile;
}

// Three of the four fields are texts, so a swap between them would still read without a stream
// error and only show up as an account in the place of an id. The order here differs from the
// declaration: Account, ContactID, FP, UserID.
QDataStream& operator<<(QDataStream& out, const ContactUser& r)
{
    return out << r.Account << r.ContactID << r.FP << r.UserID;
}
QDataStream& operator>>(QDataStream& in, ContactUser& r)
{
    return in >> r.Account >> r.ContactID >> r.FP >> r.UserID;
}

QDataStream& operator<<(QDataStream& out, const FriendRemarkInfo& r)
{
    return out << r.UserID << r.Emails << r.DisplayName << r.PhoneNums;
}
QDataStream& operator>>(QDataStream& in, FriendRemarkInfo& r)
{
    return in >> r.UserID >> r.Emails >> r.DisplayName >> r.PhoneNums;
}

// Streaming the list directly would use the element operator, which puts Emails second. Writing
// the fields by hand gives the other order, and ReadMemosInDeclarationOrder is its only matching
// reader.
void WriteMemosInDeclarationOrder(QDataStream& out, const QList<FriendRemarkInfo>& memos)
{
    out << static_cast<quint32>(memos.size());
    for (const FriendRemarkInfo& m : memos)
        out << m.UserID << m.DisplayName << m.PhoneNums << m.Emails;
}

// The old content of the list is dropped first, then complete memos are added as long as the data
// lasts. With a count of 3 and bytes for two memos the loop stops at the end of the data and the
// list holds two.
void ReadMemosInDeclarationOrder(QDataStream& in, QList<FriendRemarkInfo>& memos)
{
    memos.clear();
    // A count that cannot be read comes out as 0, so the loop does not run and the list stays
    // empty.
    quint32 count = 0;
    in >> count;
    // The count comes from the stream and may be larger than the data behind it; the status and
    // end checks bound the loop by the bytes that are really there.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok && !in.atEnd(); ++i) {
        FriendRemarkInfo m;
        in >> m.UserID >> m.DisplayName >> m.PhoneNums >> m.Emails;
        // A memo that was cut off halfway is dropped, so the list never holds a partly read entry.
        if (in.status() != QDataStream::Ok)
            break;
        memos.append(m);
    }
}

QDataStream& operator<<(QDataStream& out, const SuggestReason& r)
{
    return out << r.T << r.V << r.CFAs;
}
QDataStream& operator>>(QDataStream& in, SuggestReason& r)
{
    return in >> r.T >> r.V >> r.CFAs;
}

// The memo is written field by field in a third order: Emails, DisplayName, PhoneNums, UserID. The
// FriendRemarkInfo operator starts with UserID, so writing r.Remark as a whole would change the
// layout.
QDataStream& operator<<(QDataStream& out, const SuggestFriendInfo& r)
{
    return out << r.ID << r.A << r.DN << r.PU << r.Reserved << r.N << r.Remark.Emails << r.Remark.DisplayName
               << r.Remark.PhoneNums << r.Remark.UserID;
}
QDataStream& operator>>(QDataStream& in, SuggestFriendInfo& r)
{
    return in >> r.ID >> r.A >> r.DN >> r.PU >> r.Reserved >> r.N >> r.Remark.Emails >>
           r.Remark.DisplayName >> r.Remark.PhoneNums >> r.Remark.UserID;
}

// The reasons go through Qt's list operator, which writes a count and then each SuggestReason with
// the operator above.
QDataStream& operator<<(QDataStream& out, const SuggestItem& r)
{
    return out << r.Friend << r.SRs;
}
QDataStream& operator>>(QDataStream& in, SuggestItem& r)
{
    return in >> r.Friend >> r.SRs;
}

// The kind set travels as 16 bits.
QDataStream& operator<<(QDataStream& out, const AppInfo& r)
{
    return out << r.appID << r.Name << static_cast<quint16>(r.Type) << r.Desc << r.IconURL << r.AppURL
               << r.UpdateTime << r.SSO;
}
QDataStream& operator>>(QDataStream& in, AppInfo& r)
{
    // A 16-bit local makes the read take exactly the two bytes that the writer put there, whatever
    // the width of the Type field itself.
    quint16 type = 0;
    in >> r.appID >> r.Name >> type >> r.Desc >> r.IconURL >> r.AppURL >> r.UpdateTime >> r.SSO;
    r.Type = type;
    return in;
}

// The order departs from the declaration in several places: PhotoURL follows PhotoType directly,
// while PhotoData comes only after LastUpdate, and Reserved stands before LastUpdate. The -1 of a
// number not given travels like any other value, so the update coder can still recognise it after
// the stream.
QDataStream& operator<<(QDataStream& out, const CABProfile& r)
{
    return out << r.Account << r.FirstName << r.Birthday << r.Gender << r.MarriageStatus << r.PrimaryMobile
               << r.Email << r.ToBeBind << r.PrimaryEmail << r.Company << r.School << r.PhotoType
               << r.PhotoURL << r.Notes << r.Age << r.Zodiac << r.Astro << r.Blood << r.Country << r.Province
               << r.City << r.DisplayName << r.Hobby << r.Reserved << r.LastUpdate << r.PhotoData << r.Trend
               << r.Introduction << r.HomeLocation;
}
QDataStream& operator>>(QDataStream& in, CABProfile& r)
{
    return in >> r.Account >> r.FirstName >> r.Birthday >> r.Gender >> r.MarriageStatus >> r.PrimaryMobile >>
           r.Email >> r.ToBeBind >> r.PrimaryEmail >> r.Company >> r.School >> r.PhotoType >> r.PhotoURL >>
           r.Notes >> r.Age >> r.Zodiac >> r.Astro >> r.Blood >> r.Country >> r.Province >> r.City >>
           r.DisplayName >> r.Hobby >> r.Reserved >> r.LastUpdate >> r.PhotoData >> r.Trend >>
           r.Introduction >> r.HomeLocation;
}

// The reserved fields come right after the contact id in the order 3, 4, 2 and the unnumbered one,
// and the first of them is a 16-bit number among texts. The e-mail fields stand before the phone
// fields in both the primary pair and the lists.
QDataStream& operator<<(QDataStream& out, const AddrBookContact& r)
{
    return out << r.ContactID << r.Reserved3 << r.Reserved4 << r.Reserved2 << r.Reserved << r.FirstName
               << r.MiddleName << r.LastName << r.DisplayName << r.PrimaryEmail << r.PrimaryMobile
               << r.EmailList << r.PhoneList;
}
QDataStream& operator>>(QDataStream& in, AddrBookContact& r)
{
    return in >> r.ContactID >> r.Reserved3 >> r.Reserved4 >> r.Reserved2 >> r.Reserved >> r.FirstName >>
           r.MiddleName >> r.LastName >> r.DisplayName >> r.PrimaryEmail >> r.PrimaryMobile >> r.EmailList >>
           r.PhoneList;
}

namespace {

// A null text and an empty one both become an empty string, so the XML forms do not keep Qt's null
// state as the streams do.
std::string Utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The children are added between IntoElem and OutOfElem so that they stand inside the root and not
// beside it. They keep the order of the list, and one with an empty text is still added.
QString BuildFaceDocument(const char* root, const QList<QPair<const char*, QString>>& children)
{
    CXML doc;
    doc.AddElem(root);
    doc.IntoElem();
    for (const auto& child : children)
        doc.AddElem(child.first, Utf8(child.second).c_str());
    doc.OutOfElem();
    const std::string text = doc.GetDoc();
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The data of the element at `path`, when there is one.
bool FindData(CXML& doc, const char* path, QString& out)
{
    std::string data;
    if (!doc.GetDataByPath(path, data))
        return false;
    // `out` is touched only when the element was found, which lets the callers leave a field alone
    // when its element is missing.
    out = QString::fromUtf8(data.data(), static_cast<int>(data.size()));
    return true;
}

// The result tells whether the expected root exists. Both FromXml methods test it before they
// assign anything, so a document of another kind leaves the record unchanged.
bool LoadRoot(CXML& doc, const QString& xml, const char* rootPath)
{
    // An ill-formed document is still searched as far as it was read.
    doc.SetDoc(Utf8(xml).c_str());
    doc.ResetPos();
    return doc.FindByPath(rootPath);
}

}  // namespace

using CabJson::DecimalOrZero;

QString CAB_GetFriendFace::ToXml() const
{
    return BuildFaceDocument("CAB_GetFriendFace", {{"friendUserID", friendUserID},
                                                   {"facePath", facePath},
                                                   {"faceUrl", faceUrl},
                                                   {"faceType", QString::number(faceType)}});
}

// Each child is optional. A document that holds only faceUrl changes that field and keeps the
// other three, so a reused record can carry values from an earlier document.
bool CAB_GetFriendFace::FromXml(const QString& xml)
{
    CXML doc;
    if (!LoadRoot(doc, xml, "/CAB_GetFriendFace"))
        return false;
    QString text;
    if (FindData(doc, "/CAB_GetFriendFace/friendUserID", text))
        friendUserID = text;
    if (FindData(doc, "/CAB_GetFriendFace/facePath", text))
        facePath = text;
    if (FindData(doc, "/CAB_GetFriendFace/faceUrl", text))
        faceUrl = text;
    if (FindData(doc, "/CAB_GetFriendFace/faceType", text))
        faceType = DecimalOrZero(text);
    return true;
}

QString CAB_GetFaceResult::ToXml() const
{
    return BuildFaceDocument("CAB_GetFaceResult",
                             {{"isSuccess", isSuccess ? QStringLiteral("1") : QStringLiteral("0")},
                              {"friendUserID", friendUserID},
                              {"facePath", facePath},
                              {"faceType", QString::number(faceType)}});
}

bool CAB_GetFaceResult::FromXml(const QString& xml)
{
    CXML doc;
    if (!LoadRoot(doc, xml, "/CAB_GetFaceResult"))
        return false;
    QString text;
    if (FindData(doc, "/CAB_GetFaceResult/friendUserID", text))
        friendUserID = text;
    if (FindData(doc, "/CAB_GetFaceResult/facePath", text))
        facePath = text;
    // Only the number 1 counts as success; "0" and "2" both give false. Without the element the
    // flag keeps its value, which is false in a fresh record.
    if (FindData(doc, "/CAB_GetFaceResult/isSuccess", text))
        isSuccess = DecimalOrZero(text) == 1;
    if (FindData(doc, "/CAB_GetFaceResult/faceType", text))
        faceType = DecimalOrZero(text);
    return true;
}
