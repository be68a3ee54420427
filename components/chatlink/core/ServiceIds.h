// Identifiers of chatlink's ten services: the names they have towards the host, as senders of
// their notifications and as the keys of their subscriptions and unloading.
#pragma once

namespace CHATLINK {

constexpr const char kChatlinkId[] = "{0FF88D42-62E0-3db8-F0A9-5D1DA76E6479}";
constexpr const char kRegisterId[] = "{2E6FF581-1E9D-a1dd-4B44-EF6D133E76C3}";
constexpr const char kPresenceId[] = "{B83C043D-7E80-0C90-19C1-535D6C8BE0FC}";
constexpr const char kMessageId[] = "{869708E6-2222-f6b7-0CB1-18E284867B6A}";
constexpr const char kGroupId[] = "{A55DF4CE-A99F-431c-32A0-10A44AD8FC68}";
constexpr const char kVoipId[] = "{283B6F46-DCEE-3f99-E496-8102924B8ADB}";
constexpr const char kImcFriendId[] = "{55CE5A07-D0A4-1628-AD1C-D9CE28F23F15}";
constexpr const char kImcServiceId[] = "{9D187587-7118-4A24-00EB-8B4D48FBBB6B}";
constexpr const char kImcAvatarId[] = "{B111E59B-40B5-4de5-EFEC-602C5579E4B6}";
constexpr const char kImcProfileId[] = "{E4CAEA74-945F-C19D-6EA6-D2DB9713B175}";

}  // namespace CHATLINK
