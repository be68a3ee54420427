// The copy of an earlier client generation's saved accounts ("public.db", table
// public_table_loginaccount, passwords in clear) into the global database's NewAccount table, each
// password protected on the way (StoredPassword.h). Run by DBAccount::init on a machine where the
// global database is new, with accountDBCon and oldAccountDBCon open.
#pragma once

class DBDataImport
{
public:
    // Copies every row with a non-blank login name, in one transaction on accountDBCon: a login name
    // that NewAccount already holds updates that row (password, timestamp, automatic login, status),
    // any other is inserted. 1 when the old rows were read and every one was saved; 0 when the read
    // failed, a row could not be saved (the rows saved stay) or a database error rolled the copy
    // back. Exactly 1 lets the caller delete the file.
    static int importAccountDataFromOldVer();
};
