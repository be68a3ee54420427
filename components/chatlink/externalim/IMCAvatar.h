// The avatar service, on the XMPP thread: while the stream is open it takes the posted commands
// (701 friends' pictures, 702 publishing the own picture), saves the pictures of a 701 answer as
// files in the caller's folder, and reports answers (4097, 4098) and the server's notices about a
// publication (4096).
#pragma once

#include "components/chatlink/engine/ReceiveTask.h"
#include "components/chatlink/externalim/ExternalImCommon.h"
#include "platform/talkbase/Sigslot.h"

#include <string>

class CXML;

namespace buzz {
class XmlElement;
class XmppClient;
}  // namespace buzz

namespace IMCAVATAR {

class CAvatarGetFndAvatarParam;
class CAvatarOperateParam;
class CAvatarPublishParam;
class CIMCAvatarProcess;

class CIMCAvatarOutTask : public EXTERNALIM::COutTask<CAvatarOperateParam>
{
public:
    using EXTERNALIM::COutTask<CAvatarOperateParam>::COutTask;
};

// Notices about a publication (iq get or set with a query in rcs:avatar:noti:success or
// rcs:avatar:noti:error) from the server, the own account or a configured service; each is
// answered with a result.
class CIMCAvatarPushTask : public buzz::ReceiveTask
{
public:
    explicit CIMCAvatarPushTask(buzz::XmppTaskParentInterface* parent);

    sigslot::signal2<const std::string&, const buzz::XmlElement*> SignalPublished;
    sigslot::signal2<const std::string&, const buzz::XmlElement*> SignalPublishFailed;

protected:
    bool WantsStanza(const buzz::XmlElement* stanza) override;
    void ReceiveStanza(const buzz::XmlElement* stanza) override;
};

class CIMCAvatar : public sigslot::has_slots
{
public:
    enum { NOTIFY_PUBLISH_PUSH = 4096, NOTIFY_GET_AVATAR = 4097, NOTIFY_PUBLISH = 4098 };

    explicit CIMCAvatar(CIMCAvatarProcess* process) : m_process(process) {}

    void Reset();
    void OnRegStateChange(int state, buzz::XmppClient* client);

    void GetAvatar(CAvatarGetFndAvatarParam* parameters);
    void Publish(CAvatarPublishParam* parameters);

    void OnGetAvatar(int kind, CAvatarOperateParam* parameters, const buzz::XmlElement* stanza);
    void OnPublish(int kind, CAvatarOperateParam* parameters, const buzz::XmlElement* stanza);
    void OnAvatarPublish(const std::string& from, const buzz::XmlElement* query);
    void OnAvatarPublishFailed(const std::string& from, const buzz::XmlElement* query);

    static void NotifyPreProcess(int kind, const buzz::XmlElement* stanza,
                                 const CAvatarOperateParam* parameters, int replacedCode, CXML* document);
    // Saves each item's picture of a 701 answer into `folder`; the saved items then carry the
    // file's "path" and lose their data. False (with the files written so far kept and no item
    // changed) at the first item that fails.
    static bool SaveImage(buzz::XmlElement* answer, const std::string& folder);
    static bool WriteData(const std::string& bytes, const std::string& folder, const std::string& fileName,
                          std::string* fullPath);
    // The file name part of a friend: the jid up to its last "@", the first "\40" as "@", made safe.
    static std::string FriendFileBase(const std::string& jid);
    // That name with the picture type's extension (image/png gives .png, image/jpeg .jpg).
    static std::string FriendFileName(const std::string& jid, const std::string& type);

private:
    void ConnectCommands(bool connect);

    CIMCAvatarProcess* m_process;
    buzz::XmppClient* m_client = nullptr;
    int m_lastState = 0;
    CIMCAvatarPushTask* m_pushTask = nullptr;
};

}  // namespace IMCAVATAR
