<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="1.1" language="fr">
<context encoding="UTF-8">
    <name>Café</name>
    <message encoding="UTF-8">
        <location filename="../src/a.php" line="3"/>
        <source>Éditer</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <location filename="../src/a.php" line="3"/>
        <source>&#xc9;diter</source>
        <translation>Modifier</translation>
    </message>
    <message id="m2">
        <location filename="../src/a.php" line="9"/>
        <location filename="../src/b.php" line="1"/>
        <source>R&#xe9;sum&#xe9; &amp; co</source>
        <comment>na&#xef;ve</comment>
        <translation type="unfinished" variants="yes">
            <lengthvariant>CV</lengthvariant>
            <lengthvariant>C</lengthvariant>
        </translation>
        <userdata>u&lt;d&gt;</userdata>
    </message>
</context>
<context>
    <name>&#xdc;bersicht</name>
    <message numerus="yes">
        <source>&#xdc;n&#xef;code</source>
        <translation>
            <numerusform>un</numerusform>
            <numerusform>deux</numerusform>
        </translation>
    </message>
</context>
</TS>
