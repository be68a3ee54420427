// The VoIP service's flat API: the rcs* functions around the one VoIP client of the process, a
// process-wide started flag, the two subscription groups with the component host and the nine
// notification procedures that forward each notification to the client.
#pragma once

#include <cstdint>

class CXML;
class LogOne;

namespace RcsVoIP {
class RcsVoipClient;
// The process's VoIP client.
RcsVoipClient& TheVoipClient();
}  // namespace RcsVoIP

using RcsVoIPEventHandler = void (*)(const char* text);

// Log bindings: the slots of the VoIP log and of the VoIP function-trace log.
void rcsSetVoIPLog(LogOne** slot);
void rcsSetVoIPTraceLog(LogOne** slot);

// 1 stored, 0 refused (settings stored by the steps before the refusal stay).
int rcsInitVoIPService(const char* pszIMPDomain, const char* pszVoIPDomain, const char* pszUserId,
                       const char* pszVoIPPwd, const char* pszVoIPServers, const char* pszLocalVoIPAddr,
                       uint16_t nLocalVoIPPort, RcsVoIPEventHandler pEventHandler);
// The AKA key (32 hexadecimal digits) that the SIP stack's configuration carries as K and OPc; an
// empty or null key leaves both out. 1 stored, 0 refused while the service runs. Never logged.
int rcsSetVoIPAkaKey(const char* pszAkaKey);
// 1 started, 0 not (a start that fails half-way is undone).
int rcsStartVoIPService();
// Closes every call and drops the registration; the service keeps running. Always -1.
int rcsRestartVoIPService(const char* pszLocalAddr);
void rcsStopVoIPService();
bool rcsIsVoIPServiceStarted();

int rcsVoIPCallNew(const char* pszPeerId);
int rcsVoIPAcceptCall(int sessionId);
void rcsVoIPCloseCall(int sessionId);
// The presence of a friend (`available` false once he shows as unavailable): a talking call with
// him that no longer hears his media ends.
void rcsVoIPPeerPresence(const char* pszPeerId, bool available);
void rcsVoipSetSpeakerMute(int sessionId, int mute);
void rcsVoipSetMicMute(int sessionId, int mute);
int rcsVoIPGetSpkVolume();
int rcsVoIPGetMicVolume();
void rcsVoIPSetSpeakerVal(int volume);
void rcsVoIPSetMicVal(int volume);
int rcsStartVoIPRingMusic(const char* pszPath);
void rcsStopVoIPRingMusic();

// Subscription groups: true when every subscription (or removal) succeeded.
bool rcsVoIPNegotiateCallbackInit();
bool rcsVoIPNegotiateCallbackUnInit();
bool rcsVoIPCallbackInit();
bool rcsVoIPCallbackUnInit();

// Notification procedures (sender, id, document) → 0 a session took it, -1 none did.
int rcsInitialNotifyProc(const char* sender, int id, CXML* document);
int rcsInformNotifyProc(const char* sender, int id, CXML* document);
int rcsRegisterRspNotifyProc(const char* sender, int id, CXML* document);
int rcsDeRegisterRspNotifyProc(const char* sender, int id, CXML* document);
int rcsAlertingNotifyProc(const char* sender, int id, CXML* document);
int rcsRingingNotifyProc(const char* sender, int id, CXML* document);
int rcsTalkingNotifyProc(const char* sender, int id, CXML* document);
int rcsClosedNotifyProc(const char* sender, int id, CXML* document);
int rcsNetQualityChangeNotifyProc(const char* sender, int id, CXML* document);
