-- Borvane database for SQLite (through sqliteodbc).
-- Text compares without case (COLLATE NOCASE); booleans are 0/1; dates are text
-- 'YYYY-MM-DD HH:MM:SS' in local time; sizes are 64-bit integers.
-- Statements end with a semicolon at the end of a line.

CREATE TABLE "Home" (
    "ID"          INTEGER PRIMARY KEY AUTOINCREMENT,
    "IP"          TEXT COLLATE NOCASE DEFAULT '',
    "MOTD"        TEXT COLLATE NOCASE DEFAULT '',
    "Name"        TEXT COLLATE NOCASE DEFAULT '',
    "Text Footer" TEXT COLLATE NOCASE DEFAULT '',
    "Text Header" TEXT COLLATE NOCASE DEFAULT ''
);

CREATE TABLE "Users" (
    "Password"          TEXT COLLATE NOCASE DEFAULT '',
    "Last On"           TEXT,
    "Group"             INTEGER DEFAULT 0,
    "ID"                INTEGER PRIMARY KEY AUTOINCREMENT,
    "Downloads"         INTEGER DEFAULT 0,
    "Space Limit"       INTEGER DEFAULT 0,
    "Uploads"           INTEGER DEFAULT 0,
    "Login"             TEXT COLLATE NOCASE DEFAULT '',
    "Address 1"         TEXT COLLATE NOCASE DEFAULT '',
    "Address 2"         TEXT COLLATE NOCASE DEFAULT '',
    "City"              TEXT COLLATE NOCASE DEFAULT '',
    "Country"           TEXT COLLATE NOCASE DEFAULT '',
    "Name"              TEXT COLLATE NOCASE DEFAULT '',
    "Postal"            TEXT COLLATE NOCASE DEFAULT '',
    "State"             TEXT COLLATE NOCASE DEFAULT '',
    "Domain"            INTEGER DEFAULT 0,
    "Message"           TEXT COLLATE NOCASE DEFAULT '',
    "Notes"             TEXT COLLATE NOCASE DEFAULT '',
    "Locked"            INTEGER DEFAULT 0 CHECK ("Locked" IN (0, 1)),
    "Max Users"         INTEGER DEFAULT 0,
    "Root Directory"    INTEGER DEFAULT 0,
    "Start Directory"   TEXT COLLATE NOCASE DEFAULT '',
    "Ratio"             INTEGER DEFAULT 0,
    "SessionLimit"      INTEGER DEFAULT 0 CHECK ("SessionLimit" IN (0, 1)),
    "Email"             TEXT COLLATE NOCASE DEFAULT '',
    "PhoneFax"          TEXT COLLATE NOCASE DEFAULT '',
    "PhoneHome"         TEXT COLLATE NOCASE DEFAULT '',
    "PhoneWork"         TEXT COLLATE NOCASE DEFAULT '',
    "DeleteOwnFiles"    INTEGER DEFAULT 0 CHECK ("DeleteOwnFiles" IN (0, 1)),
    "OverwriteOwnFiles" INTEGER DEFAULT 0 CHECK ("OverwriteOwnFiles" IN (0, 1)),
    "RenameOwnFiles"    INTEGER DEFAULT 0 CHECK ("RenameOwnFiles" IN (0, 1))
);
CREATE INDEX "Users by domain and login" ON "Users" ("Domain", "Login");

CREATE TABLE "Groups" (
    "ID"      INTEGER PRIMARY KEY AUTOINCREMENT,
    "Name"    TEXT COLLATE NOCASE DEFAULT '',
    "Domain"  INTEGER DEFAULT 0,
    "Comment" TEXT COLLATE NOCASE DEFAULT ''
);
CREATE INDEX "Groups by domain and name" ON "Groups" ("Domain", "Name");

CREATE TABLE "Files" (
    "Created"       TEXT,
    "Description"   TEXT COLLATE NOCASE DEFAULT '',
    "Directory"     INTEGER DEFAULT 0 CHECK ("Directory" IN (0, 1)),
    "Downloads"     INTEGER DEFAULT 0,
    "Group Execute" INTEGER DEFAULT 0 CHECK ("Group Execute" IN (0, 1)),
    "Group Read"    INTEGER DEFAULT 0 CHECK ("Group Read" IN (0, 1)),
    "Group Write"   INTEGER DEFAULT 0 CHECK ("Group Write" IN (0, 1)),
    "ID"            INTEGER PRIMARY KEY AUTOINCREMENT,
    "Last Read"     TEXT,
    "Modified"      TEXT,
    "Name"          TEXT COLLATE NOCASE DEFAULT '',
    "Other Execute" INTEGER DEFAULT 0 CHECK ("Other Execute" IN (0, 1)),
    "Other Read"    INTEGER DEFAULT 0 CHECK ("Other Read" IN (0, 1)),
    "Other Write"   INTEGER DEFAULT 0 CHECK ("Other Write" IN (0, 1)),
    "Parent"        INTEGER DEFAULT 0,
    "Path"          TEXT COLLATE NOCASE DEFAULT '',
    "Size"          INTEGER DEFAULT 0,
    "Title"         TEXT COLLATE NOCASE DEFAULT '',
    "User Execute"  INTEGER DEFAULT 0 CHECK ("User Execute" IN (0, 1)),
    "User Read"     INTEGER DEFAULT 0 CHECK ("User Read" IN (0, 1)),
    "User Write"    INTEGER DEFAULT 0 CHECK ("User Write" IN (0, 1)),
    "UserID"        INTEGER DEFAULT 0,
    "GroupID"       INTEGER DEFAULT 0,
    "Domain"        INTEGER DEFAULT 0,
    "Link"          INTEGER DEFAULT 0
);
CREATE INDEX "Files by parent and name" ON "Files" ("Parent", "Name");
CREATE INDEX "Files by owner" ON "Files" ("UserID", "Parent");
CREATE INDEX "Files by group" ON "Files" ("GroupID", "Parent", "Name");
CREATE INDEX "Files by link" ON "Files" ("Link");
CREATE INDEX "Files by domain" ON "Files" ("Domain");

CREATE TABLE "Block" (
    "Domain"   INTEGER DEFAULT 0,
    "Sequence" INTEGER DEFAULT 0,
    "Allow"    INTEGER DEFAULT 0 CHECK ("Allow" IN (0, 1)),
    "IP1 Lo"   INTEGER DEFAULT 0,
    "IP1 Hi"   INTEGER DEFAULT 0,
    "IP2 Lo"   INTEGER DEFAULT 0,
    "IP2 Hi"   INTEGER DEFAULT 0,
    "IP3 Lo"   INTEGER DEFAULT 0,
    "IP3 Hi"   INTEGER DEFAULT 0,
    "IP4 Lo"   INTEGER DEFAULT 0,
    "IP4 Hi"   INTEGER DEFAULT 0
);
CREATE INDEX "Block by domain" ON "Block" ("Domain", "Sequence");

CREATE TABLE "Log" (
    "ID"          INTEGER PRIMARY KEY AUTOINCREMENT,
    "UserID"      INTEGER DEFAULT 0,
    "IP"          TEXT COLLATE NOCASE DEFAULT '',
    "FileID"      INTEGER DEFAULT 0,
    "ActionID"    INTEGER DEFAULT 0,
    "TimeStamp"   TEXT,
    "More"        TEXT COLLATE NOCASE DEFAULT '',
    "OtherUserID" INTEGER DEFAULT 0
);
CREATE INDEX "Log by user" ON "Log" ("UserID");

CREATE TABLE "Action List" (
    "ID"   INTEGER PRIMARY KEY,
    "Name" TEXT COLLATE NOCASE DEFAULT ''
);

CREATE TABLE "Site Commands" (
    "ID"   INTEGER PRIMARY KEY,
    "Name" TEXT COLLATE NOCASE DEFAULT '',
    "Help" TEXT COLLATE NOCASE DEFAULT ''
);

CREATE TABLE "Site List" (
    "Group ID"  INTEGER DEFAULT 0,
    "Site ID"   INTEGER DEFAULT 0,
    "Domain ID" INTEGER DEFAULT 0
);
CREATE INDEX "Site List by group" ON "Site List" ("Group ID");

CREATE TABLE "TempDirUsage" (
    "ID" INTEGER DEFAULT 0
);
CREATE INDEX "TempDirUsage by ID" ON "TempDirUsage" ("ID");

-- Instances of one cluster and their live sessions: a cluster needs PostgreSQL, so these stay
-- empty here; they exist so that both engines hold the same tables.
CREATE TABLE "Cluster Instances" (
    "Cluster"   TEXT NOT NULL,
    "Instance"  TEXT NOT NULL,
    "Started"   TEXT,
    "Last Seen" TEXT,
    "Heartbeat" INTEGER NOT NULL DEFAULT 2000,
    PRIMARY KEY ("Cluster", "Instance")
);

CREATE TABLE "Cluster Sessions" (
    "Cluster"       TEXT NOT NULL,
    "Connection ID" INTEGER NOT NULL,
    "Instance"      TEXT NOT NULL,
    "Domain"        INTEGER NOT NULL DEFAULT 0,
    "User ID"       INTEGER NOT NULL DEFAULT 0,
    "Login"         TEXT NOT NULL DEFAULT '',
    "Address"       TEXT NOT NULL DEFAULT '',
    "Peer"          TEXT NOT NULL DEFAULT '',
    "Started"       TEXT,
    "Last Seen"     TEXT,
    PRIMARY KEY ("Cluster", "Connection ID")
);

-- Saved queries. Two joined tables' shared column names are told apart as "Table.Column".

CREATE VIEW "Comment Dir" AS
SELECT f."ID" AS "ID", f."Size" AS "Size", u."Login" AS "Login", f."Title" AS "Title",
       f."Modified" AS "Modified", f."Name" AS "Files.Name", g."Name" AS "Groups.Name",
       f."Directory" AS "Directory", f."Group Execute" AS "Group Execute", f."Group Read" AS "Group Read",
       f."Group Write" AS "Group Write", f."Other Execute" AS "Other Execute", f."Other Read" AS "Other Read",
       f."Other Write" AS "Other Write", f."Parent" AS "Parent", f."User Execute" AS "User Execute",
       f."User Read" AS "User Read", f."User Write" AS "User Write"
FROM "Files" f
LEFT JOIN "Users" u ON u."ID" = f."UserID"
LEFT JOIN "Groups" g ON g."ID" = f."GroupID";

CREATE VIEW "Directory" AS
SELECT f."Directory" AS "Directory", f."Name" AS "Files.Name", f."Group Execute" AS "Group Execute",
       f."Group Read" AS "Group Read", f."Group Write" AS "Group Write", f."ID" AS "ID", u."Login" AS "Login",
       f."Modified" AS "Modified", f."Other Execute" AS "Other Execute", f."Other Read" AS "Other Read",
       f."Other Write" AS "Other Write", f."Parent" AS "Parent", f."Size" AS "Size",
       f."User Execute" AS "User Execute", f."User Read" AS "User Read", f."User Write" AS "User Write",
       g."Name" AS "Groups.Name", f."GroupID" AS "GroupID", f."UserID" AS "UserID", f."Link" AS "Link",
       f."Domain" AS "Domain", f."Path" AS "Path", f."Downloads" AS "Downloads"
FROM "Files" f
LEFT JOIN "Users" u ON u."ID" = f."UserID"
LEFT JOIN "Groups" g ON g."ID" = f."GroupID";

CREATE VIEW "Directory List" AS
SELECT "ID", "Name", "Parent" FROM "Files" WHERE "Directory" = 1;

-- Deepest first, so every directory comes after the directories inside it.
CREATE VIEW "DirsToDelete" AS
WITH RECURSIVE "Chain" ("Start", "Up", "Depth") AS (
    SELECT f."ID", f."Parent", 0 FROM "Files" f
    WHERE f."Directory" = 1 AND f."ID" IN (SELECT "ID" FROM "TempDirUsage")
    UNION ALL
    SELECT c."Start", p."Parent", c."Depth" + 1 FROM "Chain" c JOIN "Files" p ON p."ID" = c."Up"
    WHERE c."Up" <> 0 AND c."Depth" < 1000
)
SELECT f."ID" AS "ID", f."Path" AS "Path"
FROM "Files" f
JOIN (SELECT "Start", MAX("Depth") AS "Depth" FROM "Chain" GROUP BY "Start") d ON d."Start" = f."ID"
ORDER BY d."Depth" DESC, f."ID" DESC;

CREATE VIEW "DirUsage" AS
SELECT l."Name" AS "Name", l."Path" AS "Path", u."Login" AS "Login"
FROM "Files" l
LEFT JOIN "Users" u ON u."ID" = l."UserID"
WHERE l."Link" <> 0 AND l."Link" IN (SELECT "ID" FROM "TempDirUsage");

-- Negative sizes mark group-shared directories, not bytes.
CREATE VIEW "FileUsage" AS
SELECT "UserID" AS "UserID", COALESCE(SUM(CASE WHEN "Size" > 0 THEN "Size" ELSE 0 END), 0) AS "SumOfSize"
FROM "Files"
GROUP BY "UserID";

CREATE VIEW "Group Query" AS
SELECT g."Name" AS "Groups.Name", g."Comment" AS "Comment", h."Name" AS "Home.Name", h."ID" AS "Home.ID",
       g."ID" AS "Groups.ID"
FROM "Groups" g
LEFT JOIN "Home" h ON h."ID" = g."Domain";

CREATE VIEW "Log Report" AS
SELECT l."ID" AS "ID", l."UserID" AS "UserID", l."IP" AS "IP", l."TimeStamp" AS "TimeStamp",
       l."ActionID" AS "ActionID", l."FileID" AS "FileID", l."OtherUserID" AS "OtherUserID", l."More" AS "More",
       COALESCE(f."Name", '') COLLATE NOCASE AS "Files.Name",
       COALESCE(a."Name", '') COLLATE NOCASE AS "Action List.Name",
       u."Domain" AS "Domain", COALESCE(u."Login", '') COLLATE NOCASE AS "Users_1.Login"
FROM "Log" l
LEFT JOIN "Files" f ON f."ID" = l."FileID"
LEFT JOIN "Action List" a ON a."ID" = l."ActionID"
LEFT JOIN "Users" u ON u."ID" = l."UserID";

CREATE VIEW "User and Group" AS
SELECT u."ID" AS "ID", u."Login" AS "Login", g."Name" AS "Name", u."Domain" AS "Domain"
FROM "Users" u
LEFT JOIN "Groups" g ON g."ID" = u."Group";

CREATE VIEW "User Report" AS
SELECT u."ID" AS "ID", u."Domain" AS "Domain", u."Login" AS "Login", u."Last On" AS "Last On",
       u."Group" AS "Group", u."Uploads" AS "Uploads", u."Downloads" AS "Downloads", u."Locked" AS "Locked",
       u."Max Users" AS "Max Users", u."Address 1" AS "Address 1", u."Address 2" AS "Address 2",
       u."City" AS "City", u."State" AS "State", u."Postal" AS "Postal", u."Country" AS "Country",
       COALESCE(s."SumOfSize", 0) AS "SumOfSize", COALESCE(s."CountOfSize", 0) AS "CountOfSize",
       u."Name" AS "Name"
FROM "Users" u
LEFT JOIN (SELECT "UserID", SUM(CASE WHEN "Size" > 0 THEN "Size" ELSE 0 END) AS "SumOfSize",
                  COUNT("Size") AS "CountOfSize"
           FROM "Files" GROUP BY "UserID") s ON s."UserID" = u."ID";

CREATE VIEW "UserList" AS
SELECT u."ID" AS "Users.ID", u."Login" AS "Login", u."Last On" AS "Last On", h."Name" AS "Name",
       h."ID" AS "Home.ID", u."Group" AS "Group"
FROM "Users" u
LEFT JOIN "Home" h ON h."ID" = u."Domain";

-- Fixed data.

INSERT INTO "Action List" ("ID", "Name") VALUES
    (1, 'LogUPLOAD'), (2, 'LogDOWNLOAD'), (3, 'LogLOGIN'), (4, 'LogLOGOUT'), (5, 'LogCHMOD'), (6, 'LogCHGRP'),
    (7, 'LogCHOWN'), (8, 'LogKICK'), (9, 'LogCONSOLE'), (10, 'LogUMSG'), (11, 'LogRENAME'), (12, 'LogDELETE');

INSERT INTO "Site Commands" ("ID", "Name", "Help") VALUES
    (1, 'ALLOW', 'SITE ALLOW <sp> [ USER | GROUP ] <sp> name  (allow access to user or group)'),
    (2, 'ANON', 'SITE ANON <sp> [ ALLOW | DENY ]'),
    (3, 'CHGRP', 'SITE CHGRP <sp> group <sp> file-name'),
    (4, 'CHMOD', 'SITE CHMOD <sp> mode <sp> file-name'),
    (5, 'CHOWN', 'SITE CHOWN <sp> user <sp> file-name'),
    (6, 'DENY', 'SITE DENY <sp> [ USER | GROUP ] <sp> name  (deny access to user or group)'),
    (7, 'IDLE', 'SITE IDLE [ <sp> secs ]   (set/show idle time before disconnect)'),
    (8, 'KICK', 'SITE KICK <sp> user     (disconnect user)'),
    (9, 'MSG', 'SITE MSG <sp> message    (send a message to the console)'),
    (10, 'UMSG', 'SITE UMSG user <sp> message   (send message to specific user)'),
    (11, 'WHO', 'SITE WHO');
