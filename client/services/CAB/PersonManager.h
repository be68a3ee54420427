// The registry of person objects: the persons in the order they were added, owned by the manager
// and deleted with it. The stranger manager is the registry of the users who are not friends.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace eLum {

class ELumObject;
class Person;

class PersonManager : public QObject
{
public:
    PersonManager() = default;
    ~PersonManager() override;

    // Takes the person over; false (and not taken) for null or when a person with the same account
    // is held already.
    bool AddPerson(Person* person);
    // The first held person with exactly this account, or null.
    Person* GetPerson(const QString& mirelId) const;
    // The held person whose receiver part is `receiver`, or null.
    Person* FindByReceiver(const ELumObject* receiver) const;
    int Count() const { return m_persons.size(); }

private:
    QList<Person*> m_persons;
};

class StrangerManager : public PersonManager
{
};

}  // namespace eLum
