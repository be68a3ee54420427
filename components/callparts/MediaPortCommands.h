// The commands that callport sends mediaport in the same process, beside those of the VoIP client:
// each carries the media session id and the SDP of one side, in documents with root "media".
//   100 offer: out session-id, sdp (a new session for an outgoing call)
//   101 answer an offer: in sdp (the peer's offer); out session-id, sdp (our answer)
//   102 the peer's answer: in session-id, sdp; the media starts
//   103 start: in session-id (an answered incoming call's media starts)
//   104 close: in session-id
// A refusal answers ret 1002 with a child `reason`.
#pragma once

namespace callparts {

constexpr char kMediaPortGuid[] = "{694B2B2C-CDA5-e8e7-B621-3F484676B1E4}";
constexpr char kRegPortGuid[] = "{598DFD35-30BD-4920-111E-7659017279B0}";
constexpr char kCallPortGuid[] = "{21E5D035-E0CF-B44C-86EE-AC61FC9F89A3}";

enum MediaSessionCommand {
    kMediaCmdOffer = 100,
    kMediaCmdAnswerOffer = 101,
    kMediaCmdTakeAnswer = 102,
    kMediaCmdStart = 103,
    kMediaCmdClose = 104,
};

enum { kMediaNtfNetQuality = 4169 };
enum { kRegNtfRegister = 4096, kRegNtfDeregister = 4097 };
enum { kCallNtfRinging = 4098, kCallNtfAlerting = 4102, kCallNtfTalking = 4104, kCallNtfClosed = 4105 };

}  // namespace callparts
