// The transfer records in their event payload forms, and the upload-address codec: the exact
// multipart bytes of the request and the reading of the server's answer.
#include "client/core/MsgHeader.h"
#include "client/logic/Message/TransferRecords.h"
#include "client/logic/Message/UploadFileReq.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <memory>

namespace {

// ObjectToByteStream hands back an array the caller owns. QByteArray copies it by length, so zero
// bytes inside the record survive and the buffer can be freed before returning.
template <typename T>
QByteArray Bytes(const T& record)
{
    char* buffer = nullptr;
    int length = 0;
    ObjectToByteStream(record, &buffer, &length);
    const QByteArray bytes(buffer, length);
    delete[] buffer;
    return bytes;
}

// The record starts default-constructed and is filled in place, so T needs a default constructor
// and a field the stream doesn't set keeps its default.
template <typename T>
T FromBytes(const QByteArray& bytes)
{
    T record;
    ObjectFromByteStream(bytes.constData(), bytes.size(), &record);
    return record;
}

// A reader of a record's bytes in the program's stream version.
struct Reader : QDataStream
{
    // The version has to be set before the first read, because QDataStream's format for some types
    // depends on it. The stream keeps its own reference to the bytes, so a temporary array may be
    // passed.
    explicit Reader(const QByteArray& bytes) : QDataStream(bytes) { setVersion(kByteStreamVersion); }
};

// The fields are read one by one with plain types, because a round trip alone would still pass if
// writer and reader changed their order together. Stored records and other readers depend on this
// exact layout: path, url, kind, data, task, result.
TEST(TransferRecords, UploadResultStreamsTheTaskIdBeforeTheResult)
{
    UploadFileResultInfo info;
    info.m_strLocalPath = "/p/a.jpg";
    info.m_strDownloadUrl = "http://f.example/a";
    info.m_context = TransferContext{3, 77};
    info.m_result = UploadFileResult_Resume;
    info.m_strUploadTaskId = "task9";
    const QByteArray bytes = Bytes(info);

    Reader in(bytes);
    QString path, url, task;
    qint32 kind = 0, result = 0;
    qint64 data = 0;
    in >> path >> url >> kind >> data >> task >> result;
    // Ok shows that no read ran past the end, and atEnd shows that no extra bytes follow the last
    // field; both are needed to fix the length of the record.
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(path, info.m_strLocalPath);
    EXPECT_EQ(url, info.m_strDownloadUrl);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(data, 77);
    EXPECT_EQ(task, "task9");
    // The enum travels as a 32-bit number, so renumbering UploadFileResult_Resume would change the
    // payload and fail here.
    EXPECT_EQ(result, 2);

    const UploadFileResultInfo back = FromBytes<UploadFileResultInfo>(bytes);
    EXPECT_EQ(back.m_strUploadTaskId, "task9");
    EXPECT_EQ(back.m_result, UploadFileResult_Resume);
}

TEST(TransferRecords, DownloadRecordsStreamInDeclarationOrder)
{
    DownloadFileResultInfo info;
    info.m_strUrl = "http://f.example/x";
    info.m_strLocalPath = "/p/x.amr";
    info.m_context = TransferContext{4, 5};
    info.m_result = DownloadFileResult_Success;
    info.m_iType = 2;
    Reader in(Bytes(info));
    QString url, path;
    qint32 kind = 0, result = -1, type = 0;
    qint64 data = 0;
    in >> url >> path >> kind >> data >> result >> type;
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(url, info.m_strUrl);
    EXPECT_EQ(path, info.m_strLocalPath);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(data, 5);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(type, 2);

    DownloadProgressData progress;
    progress.m_iValue = 4096;
    progress.m_strStep = "SendProgress";
    progress.m_strTransferId = "msg1";
    progress.m_iNumber = 7;
    // The number comes last, after both strings, so the reads below must keep the order value,
    // step, id, number.
    Reader pin(Bytes(progress));
    qint32 value = 0, number = 0;
    QString step, id;
    pin >> value >> step >> id >> number;
    EXPECT_TRUE(pin.atEnd());
    EXPECT_EQ(value, 4096);
    EXPECT_EQ(step, "SendProgress");
    EXPECT_EQ(id, "msg1");
    EXPECT_EQ(number, 7);
}

// The context carries the address as a number and takes no ownership: `owned` must outlive the
// last use of the pointer, and the address means something only inside this process.
TEST(TransferRecords, ContextCarriesA64BitPointerUnchanged)
{
    auto owned = std::make_unique<int>(42);
    DownloadFileResultInfo info;
    info.m_context = TransferContext::Make(6, owned.get());
    const DownloadFileResultInfo back = FromBytes<DownloadFileResultInfo>(Bytes(info));
    EXPECT_EQ(back.m_context.kind, 6);
    EXPECT_EQ(back.m_context.Pointer<int>(), owned.get());
    EXPECT_EQ(*back.m_context.Pointer<int>(), 42);

    // A value with the high half set, as every heap address of a 64-bit process may have.
    UploadFileResultInfo high;
    // A stream that kept only 32 bits would bring back 0x12345678 and lose the 0x7ffe above it.
    // The small heap object above might not reveal that if its address happened to be low.
    high.m_context.data = static_cast<qintptr>(0x7ffe12345678LL);
    EXPECT_EQ(FromBytes<UploadFileResultInfo>(Bytes(high)).m_context.data,
              static_cast<qintptr>(0x7ffe12345678LL));
}

class UploadRequest : public ::testing::Test
{
protected:
    // EXPECT is used because gtest's ASSERT macros can't return from a function with a result. The
    // QFile is closed when it goes out of scope, so the bytes are on disk before the request reads
    // the path.
    QString File(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.FilePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The body may hold zero bytes, so its size comes from the length and not from the terminator.
    // The terminator sits just behind the counted bytes and is checked before the array, which the
    // caller owns, is freed.
    static QByteArray Body(UploadFileReq& request)
    {
        int length = -1;
        const char* buffer = request.coder(&length);
        const QByteArray bytes(buffer, length);
        EXPECT_EQ(buffer[length], '\0');
        delete[] buffer;
        return bytes;
    }

    // The size is what the caller states and isn't measured from the file, so a request can
    // describe a path that doesn't exist. It fills both the total and the single entry, which
    // agree because the file count is 1.
    static UploadFileReq Request(const QString& path, quint32 size, bool attach)
    {
        UploadFileReq request;
        request.m_strAccount = "10001";
        request.m_uOperation = 2;
        request.m_uFileCount = 1;
        request.m_uTotalSize = size;
        UploadContentInfo content;
        content.m_uSize = size;
        content.m_strPath = path;
        content.m_bAttach = attach;
        request.m_contentList.append(content);
        return request;
    }

    mireltest::TempFolder dir;
    const QByteArray boundary = kUploadBoundary;
};

TEST_F(UploadRequest, DocumentDescribesTheFile)
{
    UploadFileReq request = Request("C:\\Users\\me\\pic.jpg", 500, false);
    request.m_contentList[0].m_strDesc = "描述";
    EXPECT_EQ(request.m_uTimeout, 30u);
    // Without a length pointer coder gives an empty text; the real body comes only from the form
    // used in Body.
    EXPECT_EQ(request.coder(), "");
    const QByteArray doc = request.Document();
    EXPECT_TRUE(doc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<uploadFileForURL>"))
        << doc.constData();
    // Every element in its place, in this order.
    int at = 0;
    for (const char* part :
         {"<account>10001</account>", "<operation>2</operation>", "<fileCount>1</fileCount>",
          "<totalSize>500</totalSize>", "<uploadContentList length=\"1\">", "<uploadContentInfo>",
          "<contentName>pic.jpg</contentName>", "<contentSize>500</contentSize>", "<contentDesc>",
          "</uploadContentInfo>", "</uploadContentList>", "</uploadFileForURL>"}) {
        // Each search starts where the previous part was found, so a part in the wrong place
        // counts as missing. indexOf then gives -1, which is below `at`, and qMax keeps the old
        // position so the remaining parts are still checked.
        const int next = doc.indexOf(part, at);
        EXPECT_GE(next, at) << part << "\n" << doc.constData();
        at = qMax(at, next);
    }
    // The description must appear as UTF-8, matching the encoding the XML declaration names.
    EXPECT_TRUE(doc.contains(QString("<contentDesc>描述</contentDesc>").toUtf8()));
}

TEST_F(UploadRequest, AttachedFileTravelsByteForByte)
{
    // The bytes are chosen to break text handling: a zero at 0 would end a C string, the line
    // break at 100 and 101 could be converted, and 0xff at 499 isn't valid UTF-8. The replacement
    // swaps two bytes for two, so the size stays 500.
    QByteArray file(500, 'x');
    file[0] = '\0';
    file.replace(100, 2, "\r\n");
    file[499] = '\xff';
    const QString path = File("a.jpg", file);
    UploadFileReq request = Request(path, 500, true);
    const QByteArray body = Body(request);

    const QByteArray delimiter = "\r\n--" + boundary + "\r\n";
    // The delimiter is two line breaks of 2 bytes, two dashes and the boundary, so 44 means a
    // boundary of 38 bytes. The ASSERT guards the fixed 44 in the next check.
    ASSERT_EQ(delimiter.size(), 44);
    EXPECT_EQ(body.left(44), delimiter);
    EXPECT_TRUE(body.endsWith("\r\n--" + boundary + "--\r\n"));
    const QByteArray expected =
        delimiter + "Content-Type: text/xml; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
        request.Document() + delimiter + "Content-Type: image/jpeg; name=\"a.jpg\"\r\n" +
        "Content-Transfer-Encoding: 8bit\r\n\r\n" + file + "\r\n--" + boundary + "--\r\n";
    // The document part is taken from the request itself, so this comparison fixes the headers,
    // delimiters and file bytes around it, while the wording of the document is covered by the
    // test above.
    EXPECT_EQ(body, expected);
}

// Three ways to have no file bytes give three different bodies: not attached leaves the file part
// out, an unreadable path keeps the part but drops its name, and an empty file keeps both part and
// name.
TEST_F(UploadRequest, PartsWithoutBytes)
{
    UploadFileReq notAttached = Request(File("b.jpg", "bytes"), 5, false);
    const QByteArray documentOnly =
        "\r\n--" + boundary + "\r\n" +
        "Content-Type: text/xml; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
        notAttached.Document() + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(Body(notAttached), documentOnly);

    // The blank line that ends the headers is followed at once by the line break of the closing
    // delimiter, so the content between them is zero bytes long.
    const QByteArray tail = "Content-Transfer-Encoding: 8bit\r\n\r\n\r\n--" + boundary + "--\r\n";
    UploadFileReq missing = Request(dir.FilePath("missing.jpg"), 5, true);
    EXPECT_TRUE(Body(missing).endsWith("Content-Type: image/jpeg\r\n" + tail));
    UploadFileReq empty = Request(File("empty.jpg", ""), 0, true);
    EXPECT_TRUE(Body(empty).endsWith("Content-Type: image/jpeg; name=\"empty.jpg\"\r\n" + tail));
}

TEST(UploadAnswer, ReadsEveryDetail)
{
    UploadFileRep answer;
    ASSERT_TRUE(answer.parser(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><result resultCode=\"0\"><array length=\"2\">"
        "<uploadFileForURLResult><contentName>a.jpg</contentName><downloadUrl>http://d/a</downloadUrl>"
        "<uploadTaskID>t1</uploadTaskID><redirectionUrl>http://u/a</redirectionUrl></uploadFileForURLResult>"
        "<uploadFileForURLResult><contentName>名.jpg</contentName><uploadTaskID>t2</uploadTaskID>"
        "</uploadFileForURLResult></array></result>"));
    EXPECT_EQ(answer.m_strResultCode, "0");
    ASSERT_EQ(answer.m_details.size(), 2);
    EXPECT_EQ(answer.m_details[0].m_strContentName, "a.jpg");
    EXPECT_EQ(answer.m_details[0].m_strDownloadUrl, "http://d/a");
    EXPECT_EQ(answer.m_details[0].m_strUploadTaskId, "t1");
    EXPECT_EQ(answer.m_details[0].m_strRedirectionUrl, "http://u/a");
    EXPECT_EQ(answer.m_details[1].m_strContentName, "名.jpg");
    // The second entry has no downloadUrl element. Its field must be empty and must not carry over
    // the address of the first entry.
    EXPECT_EQ(answer.m_details[1].m_strDownloadUrl, "");
    EXPECT_EQ(answer.m_details[1].m_strUploadTaskId, "t2");
}

// The number of details follows the length attribute, not the elements present: 3 with one element
// gives three entries, "x" and -4 give none, and 2147483647 is cut to kMaxDetails so a stated
// length can't demand billions of entries.
TEST(UploadAnswer, MissingAndShortLists)
{
    struct Case
    {
        const char* text;
        const char* code;
        int details;
    };
    const Case cases[] = {
        {"<result resultCode=\"-3\"/>", "-3", 0},
        {"<result resultCode=\"1\"><other/></result>", "1", 0},
        {"<result><array length=\"3\"><uploadFileForURLResult><uploadTaskID>t</uploadTaskID>"
         "</uploadFileForURLResult></array></result>",
         "", 3},
        {"<result resultCode=\"0\"><array length=\"x\"><uploadFileForURLResult/></array></result>", "0", 0},
        {"<result resultCode=\"0\"><array length=\"-4\"/></result>", "0", 0},
        {"<result resultCode=\"0\"><array length=\"2147483647\"/></result>", "0", UploadFileRep::kMaxDetails},
        {"not xml at all", "", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        UploadFileRep answer;
        // Text that isn't XML, and even empty text, still counts as parsed. A caller has to look
        // at the result code, which is empty in those cases, rather than at the return value.
        EXPECT_TRUE(answer.parser(c.text)) << c.text;
        EXPECT_EQ(answer.m_strResultCode, c.code) << c.text;
        EXPECT_EQ(answer.m_details.size(), c.details) << c.text;
    }
    UploadFileRep shortList;
    // Case 2 again: the one element fills entry 0, and entries 1 and 2 exist only because of the
    // stated length, so their fields are empty.
    shortList.parser(cases[2].text);
    EXPECT_EQ(shortList.m_details[0].m_strUploadTaskId, "t");
    EXPECT_EQ(shortList.m_details[2].m_strUploadTaskId, "");
    // Null is the one input here that parser refuses.
    EXPECT_FALSE(UploadFileRep().parser(nullptr));
}

}  // namespace
