#include "client/services/CAB/PersonManager.h"

#include "client/services/CAB/Person.h"

namespace eLum {

PersonManager::~PersonManager()
{
    const QList<Person*> persons = m_persons;
    m_persons.clear();
    qDeleteAll(persons);
}

bool PersonManager::AddPerson(Person* person)
{
    if (!person || GetPerson(person->GetMirelID()))
        return false;
    m_persons.append(person);
    return true;
}

Person* PersonManager::GetPerson(const QString& mirelId) const
{
    for (Person* p : m_persons)
        if (p->GetMirelID() == mirelId)
            return p;
    return nullptr;
}

Person* PersonManager::FindByReceiver(const ELumObject* receiver) const
{
    for (Person* p : m_persons)
        if (static_cast<const ELumObject*>(p) == receiver)
            return p;
    return nullptr;
}

}  // namespace eLum
