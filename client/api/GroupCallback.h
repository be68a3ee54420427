// The callbacks of the group service's notifications: each posts its notification as one application
// event in 0x5001 to 0x501E (sequence id 1000, the document's text as payload) for the group manager
// and, for group chat messages, the message manager. They run on chatlink's XMPP thread.
#pragma once

class CXML;

namespace GROUPCALLBACK {

int Create_NtfCallBack(const char* componentId, int notifyId, CXML* document);               // event 0x5001
int Invite_NtfCallBack(const char* componentId, int notifyId, CXML* document);               // event 0x5002
int RejectInvite_NtfCallBack(const char* componentId, int notifyId, CXML* document);         // event 0x5003
int ChangeNick_NtfCallBack(const char* componentId, int notifyId, CXML* document);           // event 0x5004
int ChangeInfo_NtfCallBack(const char* componentId, int notifyId, CXML* document);           // event 0x5005
int SetAffiliation_NtfCallBack(const char* componentId, int notifyId, CXML* document);       // event 0x5006
int Apply_NtfCallBack(const char* componentId, int notifyId, CXML* document);                // event 0x5007
int AcceptApply_NtfCallBack(const char* componentId, int notifyId, CXML* document);          // event 0x5008
int RejectApply_NtfCallBack(const char* componentId, int notifyId, CXML* document);          // event 0x5009
int NewMemJion_NtfCallBack(const char* componentId, int notifyId, CXML* document);           // event 0x500A
int QuitGroup_NtfCallBack(const char* componentId, int notifyId, CXML* document);            // event 0x500B
int GetList_NtfCallBack(const char* componentId, int notifyId, CXML* document);              // event 0x500E
int Kick_NtfCallBack(const char* componentId, int notifyId, CXML* document);                 // event 0x500F
int Kicked_NtfCallBack(const char* componentId, int notifyId, CXML* document);               // event 0x5010
int GetGroupConfig_NtfCallBack(const char* componentId, int notifyId, CXML* document);       // event 0x5011
int SubmitGroupConfig_NtfCallBack(const char* componentId, int notifyId, CXML* document);    // event 0x5012
int GroupConfigUpdate_NtfCallBack(const char* componentId, int notifyId, CXML* document);    // event 0x5013
int Search_NtfCallBack(const char* componentId, int notifyId, CXML* document);               // event 0x5014
int GroupMessage_NtfCallBack(const char* componentId, int notifyId, CXML* document);         // event 0x5015
int GroupMessage_NtfCallBack2(const char* componentId, int notifyId, CXML* document);        // event 0x5015
int GroupRecieveMessage_NtfCallBack(const char* componentId, int notifyId, CXML* document);  // event 0x5016
int GetGroupMemberPs_NtfCallBack(const char* componentId, int notifyId, CXML* document);     // event 0x5017
int GetMember_NtfCallBack(const char* componentId, int notifyId, CXML* document);            // event 0x5018
int Invite_ErrorNtfCallBack(const char* componentId, int notifyId, CXML* document);          // event 0x5019
int AcceptInvite_ErrorNtfCallBack(const char* componentId, int notifyId, CXML* document);    // event 0x501A
int RejectInvite_ErrorNtfCallBack(const char* componentId, int notifyId, CXML* document);    // event 0x501B
int Apply_ErrorNtfCallBack(const char* componentId, int notifyId, CXML* document);           // event 0x501C
int RejectApply_ErrorNtfCallBack(const char* componentId, int notifyId, CXML* document);     // event 0x501D
int QuitGroup_ErrorNtfCallBack(const char* componentId, int notifyId, CXML* document);       // event 0x501E
// 4115 posts 0x500C, 4116 posts 0x500D; any other id posts nothing (answers 0).
int Delete_NtfCallBack(const char* componentId, int notifyId, CXML* document);

}  // namespace GROUPCALLBACK
