// The process-wide person service: while started (from each successful login to logout) it owns
// the stranger manager and the bridge that hands address-book answers to persons. Stop deletes all
// strangers with their summaries and callbacks. GUI thread only.
#pragma once

namespace eLum {

class CABResponse;
class StrangerManager;

class PersonService
{
public:
    static PersonService& GetInstance();

    // Creates the stranger manager and the bridge when stopped; nothing otherwise.
    void Start();
    // Deletes both.
    void Stop();
    bool IsStarted() const { return m_started; }
    // Null while stopped.
    StrangerManager* GetStrangerManager() const { return m_strangers; }

private:
    PersonService();
    ~PersonService();

    bool m_started = false;
    CABResponse* m_response = nullptr;
    StrangerManager* m_strangers = nullptr;
};

}  // namespace eLum
