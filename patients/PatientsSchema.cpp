#include "PatientsSchema.h"

#include "Database.h"

#include <QSqlQuery>

namespace wdx {

namespace {

// Fee lines of the registration or admission being edited on one workstation.
QString feeScratch(const QString& name)
{
    return QStringLiteral("CREATE TABLE %1 ("
                          " LineID {ID},"
                          " PRNO {TEXT},"
                          " ACTNo INTEGER,"
                          " AccTitle {TEXT},"
                          " CompN {TEXT} NOT NULL,"
                          " UID INTEGER,"
                          " SecID SMALLINT,"
                          " Price {MONEY} DEFAULT 0,"
                          " Disc {MONEY} DEFAULT 0,"
                          " Net {MONEY} DEFAULT 0,"
                          " Details {TEXT},"
                          " AccTID INTEGER,"
                          " SnID INTEGER)")
        .arg(name);
}

QString codeList(const QString& name, const QString& textColumn)
{
    return QStringLiteral("CREATE TABLE %1 ("
                          " SNO INTEGER NOT NULL PRIMARY KEY,"
                          " Code {TEXT} NOT NULL,"
                          " %2 {TEXT})")
        .arg(name, textColumn);
}

// The patient search finds a piece of a name, contact number or address anywhere in the text,
// in a million patients and more registrations.
//
// The registration list reads RegistrationsText: one row per registration, keyed by its serial,
// with the patient's name, gender, contact and address as they are now, kept by triggers. The
// newest registrations are its last rows, so a search for a common piece reads a few recent
// pages and stops, and the list it shows needs nothing from Patients. The Patient History list
// searches Patients itself.

// PostgreSQL: Patients through trigram indexes. RegistrationsText holds lower-case copies of the
// texts to match; its indexes over every three-character window of each (spaces and
// punctuation included, so any piece of three characters or more is an exact lookup) give the
// rows of a rare piece directly.
void postgresSearchObjects(Database& db)
{
    db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm WITH SCHEMA public"));
    for (const char* column : {"PName", "PContactNo", "Address"})
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Patients_%1_Trgm ON Patients USING "
                               "gin ((CAST(%1 AS TEXT)) gin_trgm_ops)")
                    .arg(QLatin1String(column)));

    db.exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION wardex_windows(t TEXT) RETURNS TEXT[] LANGUAGE sql IMMUTABLE "
        "STRICT PARALLEL SAFE AS $$ SELECT coalesce(array_agg(DISTINCT substr(t, i, 3)), "
        "'{}') FROM generate_series(1, length(t) - 2) AS i $$"));
    const bool fresh = !db.tableExists(QStringLiteral("RegistrationsText"));
    db.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS RegistrationsText (SNO BIGINT PRIMARY KEY, PName TEXT, "
        "Gender TEXT, PContactNo TEXT, Address TEXT, "
        "NameKey TEXT GENERATED ALWAYS AS (lower(PName)) STORED, "
        "ContactKey TEXT GENERATED ALWAYS AS (lower(PContactNo)) STORED, "
        "AddressKey TEXT GENERATED ALWAYS AS (lower(Address)) STORED)"));
    // A search reads a few thousand rows at most: workers would cost more than they save.
    db.exec(QStringLiteral("ALTER TABLE RegistrationsText SET (parallel_workers = 0)"));
    const QString texts =
        QStringLiteral("CAST(p.PName AS TEXT), CAST(p.Gender AS TEXT), CAST(p.PContactNo AS TEXT), "
                       "CAST(p.Address AS TEXT)");
    if (fresh)
        db.exec(QStringLiteral("INSERT INTO RegistrationsText (SNO, PName, Gender, PContactNo, "
                               "Address) SELECT h.SNO, ") +
                texts + QStringLiteral(" FROM PHistory h JOIN Patients p ON p.PID = h.PID"));
    for (const char* column : {"NameKey", "ContactKey", "AddressKey"})
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS RegistrationsText_%1 ON "
                               "RegistrationsText USING gin (wardex_windows(%1))")
                    .arg(QLatin1String(column)));
    // How common each window is decides between the indexes and reading by serial: a filled
    // table needs its statistics now, not at the next automatic analyse.
    if (fresh)
        db.exec(QStringLiteral("ANALYZE RegistrationsText"));

    // The functions find their tables in the schema they were made in, whatever the search path
    // of the session that calls them.
    //
    // The newest registrations below a serial that match, newest first, down to `lowest` at most:
    // read through the key in serial order, so the reading ends with the page. (A bitmap scan,
    // which the planner likes for a range of serials, reads the whole range first.)
    db.exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION wardex_newest_registrations(below BIGINT, lowest BIGINT, "
        "name_like TEXT, contact_like TEXT, address_like TEXT, n INTEGER) RETURNS SETOF BIGINT "
        "LANGUAGE sql STABLE SET enable_bitmapscan = off SET search_path FROM CURRENT AS $$ "
        "SELECT SNO FROM RegistrationsText WHERE SNO < below AND SNO >= lowest "
        "AND (name_like IS NULL OR NameKey LIKE name_like) "
        "AND (contact_like IS NULL OR ContactKey LIKE contact_like) "
        "AND (address_like IS NULL OR AddressKey LIKE address_like) "
        "ORDER BY SNO DESC LIMIT n $$"));
    db.exec(QStringLiteral(
                "CREATE OR REPLACE FUNCTION wardex_registration_text() RETURNS trigger LANGUAGE "
                "plpgsql SET search_path FROM CURRENT AS $$ BEGIN "
                "IF TG_OP = 'TRUNCATE' THEN TRUNCATE RegistrationsText; RETURN NULL; END IF; "
                "IF TG_OP = 'DELETE' THEN DELETE FROM RegistrationsText WHERE SNO = OLD.SNO; "
                "RETURN NULL; END IF; "
                "IF TG_OP = 'UPDATE' AND OLD.SNO <> NEW.SNO THEN "
                "DELETE FROM RegistrationsText WHERE SNO = OLD.SNO; END IF; "
                "INSERT INTO RegistrationsText (SNO, PName, Gender, PContactNo, Address) "
                "SELECT NEW.SNO, ") +
            texts +
            QStringLiteral(" FROM Patients p WHERE p.PID = NEW.PID ON CONFLICT (SNO) DO UPDATE "
                           "SET PName = EXCLUDED.PName, Gender = EXCLUDED.Gender, "
                           "PContactNo = EXCLUDED.PContactNo, Address = EXCLUDED.Address; "
                           "RETURN NULL; END $$"));
    db.exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION wardex_patient_text() RETURNS trigger LANGUAGE plpgsql "
        "SET search_path FROM CURRENT AS $$ BEGIN "
        "UPDATE RegistrationsText SET PName = CAST(NEW.PName AS TEXT), "
        "Gender = CAST(NEW.Gender AS TEXT), PContactNo = CAST(NEW.PContactNo AS TEXT), "
        "Address = CAST(NEW.Address AS TEXT) "
        "WHERE SNO IN (SELECT SNO FROM PHistory WHERE PID = NEW.PID); "
        "RETURN NULL; END $$"));
    db.exec(
        QStringLiteral("CREATE OR REPLACE TRIGGER PHistory_Text AFTER INSERT OR DELETE ON PHistory "
                       "FOR EACH ROW EXECUTE FUNCTION wardex_registration_text()"));
    // Saving a registration again sets its PID to the same value: only a real move counts.
    db.exec(QStringLiteral(
        "CREATE OR REPLACE TRIGGER PHistory_Text_Move AFTER UPDATE OF SNO, PID ON PHistory "
        "FOR EACH ROW WHEN (OLD.SNO <> NEW.SNO OR OLD.PID IS DISTINCT FROM NEW.PID) "
        "EXECUTE FUNCTION wardex_registration_text()"));
    db.exec(QStringLiteral(
        "CREATE OR REPLACE TRIGGER PHistory_Text_Truncate AFTER TRUNCATE ON PHistory "
        "FOR EACH STATEMENT EXECUTE FUNCTION wardex_registration_text()"));
    db.exec(QStringLiteral(
        "CREATE OR REPLACE TRIGGER Patients_Text AFTER UPDATE OF PName, Gender, PContactNo, "
        "Address ON Patients FOR EACH ROW WHEN (CAST(OLD.PName AS TEXT) IS DISTINCT FROM "
        "CAST(NEW.PName AS TEXT) OR CAST(OLD.Gender AS TEXT) IS DISTINCT FROM "
        "CAST(NEW.Gender AS TEXT) OR CAST(OLD.PContactNo AS TEXT) IS DISTINCT FROM "
        "CAST(NEW.PContactNo AS TEXT) OR CAST(OLD.Address AS TEXT) IS DISTINCT FROM "
        "CAST(NEW.Address AS TEXT)) EXECUTE FUNCTION wardex_patient_text()"));
}

// SQLite: trigram full-text tables. PatientsText indexes Patients itself; RegistrationsText keeps
// its own copy of the texts, under the registration serial as rowid.
//
// Triggers are made again each time, so a database brought forward gets their present form.
// They fire only when a text really changes: saving a registration rewrites its row and its
// patient's with the same values, which must not re-index them.
void sqliteTrigger(Database& db, const QString& name, const QString& definition)
{
    db.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
    db.exec(QStringLiteral("CREATE TRIGGER ") + name + QLatin1Char(' ') + definition);
}

// "old.X IS NOT new.X or ..." for the columns, case counting.
QString sqliteChanged(const QStringList& columns)
{
    QStringList parts;
    for (const QString& c : columns)
        parts << QStringLiteral("old.%1 IS NOT new.%1 COLLATE BINARY").arg(c);
    return parts.join(QStringLiteral(" OR "));
}

void sqlitePatientsText(Database& db)
{
    if (!db.tableExists(QStringLiteral("PatientsText"))) {
        db.exec(QStringLiteral("CREATE VIRTUAL TABLE PatientsText USING fts5(PName, PContactNo, "
                               "Address, content='Patients', content_rowid='PID', "
                               "tokenize='trigram')"));
        db.exec(QStringLiteral("INSERT INTO PatientsText (PatientsText) VALUES ('rebuild')"));
    }
    const QString add =
        QStringLiteral("INSERT INTO PatientsText (rowid, PName, PContactNo, Address) VALUES "
                       "(new.PID, new.PName, new.PContactNo, new.Address);");
    const QString remove = QStringLiteral(
        "INSERT INTO PatientsText (PatientsText, rowid, PName, PContactNo, Address) VALUES "
        "('delete', old.PID, old.PName, old.PContactNo, old.Address);");
    sqliteTrigger(db, QStringLiteral("Patients_Text_Insert"),
                  QStringLiteral("AFTER INSERT ON Patients BEGIN ") + add + QStringLiteral(" END"));
    sqliteTrigger(db, QStringLiteral("Patients_Text_Delete"),
                  QStringLiteral("AFTER DELETE ON Patients BEGIN ") + remove +
                      QStringLiteral(" END"));
    sqliteTrigger(db, QStringLiteral("Patients_Text_Update"),
                  QStringLiteral("AFTER UPDATE ON Patients WHEN ") +
                      sqliteChanged({QStringLiteral("PID"), QStringLiteral("PName"),
                                     QStringLiteral("PContactNo"), QStringLiteral("Address")}) +
                      QStringLiteral(" BEGIN ") + remove + QLatin1Char(' ') + add +
                      QStringLiteral(" END"));
}

void sqliteRegistrationsText(Database& db)
{
    if (db.tableExists(QStringLiteral("RegistrationsText")) &&
        !db.columnExists(QStringLiteral("RegistrationsText"), QStringLiteral("Gender"))) {
        // Made before the list was read from it: made again with the gender.
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS PHistory_Text_Insert"));
        db.exec(QStringLiteral("DROP TABLE RegistrationsText"));
    }
    const QString columns = QStringLiteral(
        "INSERT INTO RegistrationsText (rowid, PName, PContactNo, Address, Gender) ");
    if (!db.tableExists(QStringLiteral("RegistrationsText"))) {
        db.exec(QStringLiteral("CREATE VIRTUAL TABLE RegistrationsText USING fts5(PName, "
                               "PContactNo, Address, Gender UNINDEXED, tokenize='trigram')"));
        db.exec(columns + QStringLiteral("SELECT h.SNO, p.PName, p.PContactNo, p.Address, "
                                         "p.Gender FROM PHistory h JOIN Patients p ON "
                                         "p.PID = h.PID"));
    }
    const QString addVisit = columns + QStringLiteral("SELECT new.SNO, PName, PContactNo, Address, "
                                                      "Gender FROM Patients WHERE PID = new.PID;");
    sqliteTrigger(db, QStringLiteral("PHistory_Text_Insert"),
                  QStringLiteral("AFTER INSERT ON PHistory BEGIN ") + addVisit +
                      QStringLiteral(" END"));
    sqliteTrigger(db, QStringLiteral("PHistory_Text_Delete"),
                  QStringLiteral("AFTER DELETE ON PHistory BEGIN DELETE FROM RegistrationsText "
                                 "WHERE rowid = old.SNO; END"));
    sqliteTrigger(db, QStringLiteral("PHistory_Text_Patient"),
                  QStringLiteral("AFTER UPDATE OF SNO, PID ON PHistory WHEN old.SNO IS NOT "
                                 "new.SNO OR old.PID IS NOT new.PID BEGIN DELETE FROM "
                                 "RegistrationsText WHERE rowid = old.SNO; ") +
                      addVisit + QStringLiteral(" END"));
    sqliteTrigger(db, QStringLiteral("Patients_Visits_Update"),
                  QStringLiteral("AFTER UPDATE OF PName, PContactNo, Address, Gender ON Patients "
                                 "WHEN ") +
                      sqliteChanged({QStringLiteral("PName"), QStringLiteral("PContactNo"),
                                     QStringLiteral("Address"), QStringLiteral("Gender")}) +
                      QStringLiteral(" BEGIN DELETE FROM RegistrationsText WHERE rowid IN "
                                     "(SELECT SNO FROM PHistory WHERE PID = old.PID); ") +
                      columns +
                      QStringLiteral("SELECT SNO, new.PName, new.PContactNo, new.Address, "
                                     "new.Gender FROM PHistory WHERE PID = new.PID; END"));
}

void searchIndexes(Database& db)
{
    if (db.engine() == Engine::PostgreSQL) {
        postgresSearchObjects(db);
        return;
    }
    sqlitePatientsText(db);
    sqliteRegistrationsText(db);
}

} // namespace

SchemaPart patientsSchema()
{
    SchemaPart p;
    p.module = QStringLiteral("patients");
    p.tables = {
        QStringLiteral("CREATE TABLE Patients ("
                       " PID {ID},"
                       " RDate DATE,"
                       " PName {TEXT} NOT NULL,"
                       " Gender {TEXT},"
                       " Address {TEXT} DEFAULT '..',"
                       " PContactNo {TEXT} DEFAULT '000',"
                       " BloodGroup {TEXT},"
                       " Remarks {TEXT} DEFAULT '..')"),
        // One row per visit or admission; the PR number is the key of every clinical document.
        // Consultant and department are looked up, not enforced: the admission desk may
        // register without them.
        QStringLiteral("CREATE TABLE PHistory ("
                       " SNO {ID},"
                       " Mont {TEXT} NOT NULL,"
                       " MSNO INTEGER NOT NULL,"
                       " PRNO {TEXT} NOT NULL UNIQUE,"
                       " RgDate DATE NOT NULL,"
                       " RTime {TEXT},"
                       " OPDEmerg SMALLINT NOT NULL DEFAULT 0,"
                       " PID INTEGER NOT NULL REFERENCES Patients(PID),"
                       " Refby {TEXT} DEFAULT '..',"
                       " EID INTEGER,"
                       " DepID INTEGER REFERENCES Departments(DepID),"
                       " BP {TEXT} DEFAULT '..',"
                       " PWeight {TEXT} DEFAULT '..',"
                       " Age {TEXT} DEFAULT '..',"
                       " Remarks {TEXT},"
                       " AttendantName {TEXT} DEFAULT '..',"
                       " AttRelation {TEXT} DEFAULT '..',"
                       " AttGender {TEXT},"
                       " AttAge {TEXT} DEFAULT '..',"
                       " AttContactNo {TEXT} DEFAULT '000',"
                       " Admitted SMALLINT NOT NULL DEFAULT 0,"
                       " History {TEXT},"
                       " Tests {TEXT},"
                       " Medicine {TEXT},"
                       " Advice {TEXT},"
                       " DischargeDate DATE,"
                       " DischRem {TEXT},"
                       " Ultrasound {TEXT},"
                       " Xray {TEXT},"
                       " ECG {TEXT},"
                       " CTScan {TEXT},"
                       " MRI {TEXT},"
                       " UNIQUE (Mont, MSNO))"),
        // Charge lines of a registration: they go with it.
        QStringLiteral("CREATE TABLE PAccount ("
                       " SNO {ID},"
                       " LOC SMALLINT NOT NULL,"
                       " RefNo BIGINT,"
                       " PRNO {TEXT} NOT NULL REFERENCES PHistory(PRNO) ON DELETE CASCADE,"
                       " Dat DATE,"
                       " ACTNo INTEGER NOT NULL REFERENCES AccTitles(AccTID),"
                       " Details {TEXT},"
                       " Code {TEXT},"
                       " EID INTEGER,"
                       " Amount {MONEY} NOT NULL DEFAULT 0,"
                       " Disc {MONEY} NOT NULL DEFAULT 0,"
                       " AmountIn {MONEY} NOT NULL DEFAULT 0,"
                       " AmtRec {MONEY} NOT NULL DEFAULT 0,"
                       " CompN {TEXT},"
                       " UID INTEGER,"
                       " SnId INTEGER NOT NULL DEFAULT 0,"
                       " RNDT {TEXT},"
                       " TmpRNDT {TEXT},"
                       " SNO2 INTEGER,"
                       " Prints INTEGER NOT NULL DEFAULT 0)"),
        feeScratch(QStringLiteral("TempAcc")),
        feeScratch(QStringLiteral("TempAdminAcc")),
        QStringLiteral("CREATE TABLE Admissions ("
                       " SNO {ID},"
                       " PRNO {TEXT} NOT NULL REFERENCES PHistory(PRNO) ON DELETE CASCADE,"
                       " RTID INTEGER NOT NULL,"
                       " RoomID INTEGER NOT NULL,"
                       " BedID INTEGER NOT NULL,"
                       " FDate DATE NOT NULL,"
                       " TDate DATE,"
                       " Rate {MONEY} NOT NULL DEFAULT 0,"
                       " Disc {MONEY} NOT NULL DEFAULT 0,"
                       " Net {MONEY} NOT NULL DEFAULT 0,"
                       " Dys INTEGER NOT NULL DEFAULT 0,"
                       " TAmount {MONEY} NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE Departments ("
                       " DepID INTEGER NOT NULL PRIMARY KEY,"
                       " DepName {TEXT} NOT NULL)"),
        QStringLiteral("CREATE TABLE RoomTypes ("
                       " RTID INTEGER NOT NULL PRIMARY KEY,"
                       " RoomType {TEXT} NOT NULL)"),
        // Rooms and beds belong to their ward: removing a ward removes them.
        QStringLiteral("CREATE TABLE Rooms ("
                       " RTID INTEGER NOT NULL REFERENCES RoomTypes(RTID) ON DELETE CASCADE,"
                       " RoomID INTEGER NOT NULL,"
                       " RoomName {TEXT} NOT NULL,"
                       " Charges {MONEY} NOT NULL DEFAULT 0,"
                       " PRIMARY KEY (RTID, RoomID))"),
        QStringLiteral("CREATE TABLE Beds ("
                       " BedID INTEGER NOT NULL PRIMARY KEY,"
                       " RTID INTEGER NOT NULL,"
                       " RoomID INTEGER NOT NULL,"
                       " BedRefName {TEXT},"
                       " PID INTEGER NOT NULL DEFAULT 0,"
                       " FOREIGN KEY (RTID, RoomID) REFERENCES Rooms(RTID, RoomID)"
                       " ON DELETE CASCADE)"),
        QStringLiteral("CREATE TABLE HistoryCode ("
                       " CHID INTEGER NOT NULL PRIMARY KEY,"
                       " Code {TEXT} NOT NULL,"
                       " Description {TEXT})"),
        codeList(QStringLiteral("Medicines"), QStringLiteral("ItemName")),
        codeList(QStringLiteral("PrescTiming"), QStringLiteral("Timings")),
        codeList(QStringLiteral("Preventions"), QStringLiteral("Prevention")),
        codeList(QStringLiteral("Advices"), QStringLiteral("Advice")),
    };
    p.indexes = {
        QStringLiteral("CREATE INDEX Patients_Name ON Patients (PName)"),
        QStringLiteral("CREATE INDEX PHistory_Patient ON PHistory (PID)"),
        QStringLiteral("CREATE INDEX PHistory_Consultant ON PHistory (EID, RgDate)"),
        QStringLiteral("CREATE INDEX PHistory_Department ON PHistory (DepID)"),
        QStringLiteral("CREATE INDEX PHistory_Date ON PHistory (RgDate)"),
        QStringLiteral("CREATE INDEX PAccount_PRNO ON PAccount (PRNO, LOC)"),
        QStringLiteral("CREATE INDEX PAccount_RNDT ON PAccount (RNDT)"),
        QStringLiteral("CREATE INDEX PAccount_TmpRNDT ON PAccount (TmpRNDT)"),
        QStringLiteral("CREATE INDEX PAccount_Account ON PAccount (ACTNo, Dat)"),
        QStringLiteral("CREATE INDEX PAccount_Date ON PAccount (Dat)"),
        QStringLiteral("CREATE INDEX PAccount_Consultant ON PAccount (EID)"),
        QStringLiteral("CREATE INDEX TempAcc_CompN ON TempAcc (CompN, PRNO)"),
        QStringLiteral("CREATE INDEX TempAdminAcc_CompN ON TempAdminAcc (CompN, PRNO)"),
        QStringLiteral("CREATE INDEX Admissions_PRNO ON Admissions (PRNO)"),
        QStringLiteral("CREATE INDEX Admissions_Bed ON Admissions (BedID)"),
        QStringLiteral("CREATE INDEX Beds_Room ON Beds (RTID, RoomID)"),
        QStringLiteral("CREATE INDEX Beds_Patient ON Beds (PID)"),
        QStringLiteral("CREATE INDEX HistoryCode_Code ON HistoryCode (Code)"),
        QStringLiteral("CREATE INDEX Medicines_Code ON Medicines (Code)"),
        QStringLiteral("CREATE INDEX PrescTiming_Code ON PrescTiming (Code)"),
        QStringLiteral("CREATE INDEX Preventions_Code ON Preventions (Code)"),
        QStringLiteral("CREATE INDEX Advices_Code ON Advices (Code)"),
    };
    p.views = {
        // One row per registration; a registration whose consultant or department is unknown
        // still appears.
        QStringLiteral("CREATE VIEW QPatientRecord AS"
                       " SELECT h.SNO, h.Mont, h.MSNO, h.PRNO, h.PID, p.PName, p.Gender,"
                       " p.Address, p.PContactNo, p.BloodGroup, p.Remarks, p.RDate, h.RgDate,"
                       " h.RTime, h.OPDEmerg, h.Refby, h.EID, s.EmpName, s.CFee, h.DepID,"
                       " d.DepName, h.BP, h.PWeight, h.Age, h.AttendantName, h.AttRelation,"
                       " h.AttGender, h.AttAge, h.AttContactNo, h.History, h.Tests, h.Medicine,"
                       " h.Advice, h.Admitted, h.DischargeDate, h.DischRem, h.Ultrasound,"
                       " h.Xray, h.ECG, h.CTScan, h.MRI"
                       " FROM PHistory h"
                       " LEFT JOIN Patients p ON p.PID = h.PID"
                       " LEFT JOIN Staff s ON s.EID = h.EID"
                       " LEFT JOIN Departments d ON d.DepID = h.DepID"),
        QStringLiteral("CREATE VIEW QBeds AS"
                       " SELECT b.RTID, t.RoomType, b.RoomID, r.RoomName, b.BedID, b.BedRefName,"
                       " b.PID, r.Charges"
                       " FROM Beds b"
                       " JOIN Rooms r ON r.RTID = b.RTID AND r.RoomID = b.RoomID"
                       " JOIN RoomTypes t ON t.RTID = b.RTID"),
        // The bed of every patient who is in the hospital.
        QStringLiteral("CREATE VIEW QPatBedInfo AS"
                       " SELECT b.PID, b.BedID, b.RTID, b.RoomID,"
                       " COALESCE(t.RoomType, '') || ' / ' || COALESCE(r.RoomName, '') || ' / '"
                       " || COALESCE(b.BedRefName, '') AS BedLoc"
                       " FROM Beds b"
                       " LEFT JOIN Rooms r ON r.RTID = b.RTID AND r.RoomID = b.RoomID"
                       " LEFT JOIN RoomTypes t ON t.RTID = b.RTID"
                       " WHERE b.PID <> 0"),
    };
    p.engineObjects = searchIndexes;
    return p;
}

void keyRegistrationDepartments(Database& db)
{
    // A registration whose department is gone names none.
    db.exec(QStringLiteral("UPDATE PHistory SET DepID = NULL WHERE DepID IS NOT NULL AND NOT EXISTS"
                           " (SELECT 1 FROM Departments d WHERE d.DepID = PHistory.DepID)"));
    if (db.engine() == Engine::PostgreSQL) {
        const bool keyed =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.table_constraints"
                                     " WHERE table_schema = current_schema() AND table_name ="
                                     " 'phistory' AND constraint_name = 'phistory_depid_fkey'"))
                .toInt() > 0;
        if (!keyed)
            db.exec(QStringLiteral("ALTER TABLE PHistory ADD CONSTRAINT phistory_depid_fkey"
                                   " FOREIGN KEY (DepID) REFERENCES Departments (DepID)"));
        return;
    }
    // A table made with the key already has it.
    QSqlQuery keys = db.exec(QStringLiteral("PRAGMA foreign_key_list(PHistory)"));
    while (keys.next())
        if (keys.value(QStringLiteral("from")).toString().compare(QLatin1String("DepID"),
                                                                   Qt::CaseInsensitive) == 0)
            return;
    // SQLite cannot add a key to a table: triggers refuse what the key would, with its error.
    const QString refuse =
        QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed'); END");
    const QString unknown =
        QStringLiteral(" WHEN NEW.DepID IS NOT NULL AND NOT EXISTS"
                       " (SELECT 1 FROM Departments d WHERE d.DepID = NEW.DepID)");
    const QString named =
        QStringLiteral(" WHEN EXISTS (SELECT 1 FROM PHistory h WHERE h.DepID = OLD.DepID)");
    db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS PHistory_Department_Insert BEFORE INSERT ON PHistory") +
            unknown + refuse);
    db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS PHistory_Department_Update BEFORE UPDATE OF DepID"
                           " ON PHistory") +
            unknown + refuse);
    db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS Departments_Registrations_Delete BEFORE DELETE ON"
                           " Departments") +
            named + refuse);
    db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS Departments_Registrations_Update BEFORE UPDATE OF DepID"
                           " ON Departments") +
            named + refuse);
}

} // namespace wdx
