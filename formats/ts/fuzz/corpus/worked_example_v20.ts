<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.0" language="de" sourcelanguage="en">
<context>
    <name>Admin</name>
    <message>
        <location filename="../src/admin.php" line="+7"/>
        <location filename="../src/login.php" line="+40"/>
        <source>Save</source>
        <translation type="obsolete">Speichern</translation>
    </message>
</context>
<context>
    <name>Login</name>
    <message>
        <location filename="../src/login.php" line="-28"/>
        <source>User &amp; password</source>
        <translation>Benutzer &amp; Passwort</translation>
    </message>
    <message numerus="yes">
        <location line="+18"/>
        <source>%n attempt(s)</source>
        <translation type="unfinished">
            <numerusform>%n Versuch</numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
</TS>
