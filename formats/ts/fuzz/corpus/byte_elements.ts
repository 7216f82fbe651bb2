<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.0" language="de">
<context>
    <name>C<byte value="xf"/>N<byte value="x0"/></name>
    <message>
        <source>a<byte value="x0"/>b<byte value="x1b"/></source>
        <translation><byte value="x0"/></translation>
    </message>
</context>
<context encoding="UTF-8">
    <name><byte value="xfffe"/><byte value="xdc00"/></name>
    <message encoding="UTF-8">
        <source>s</source>
        <translation>t</translation>
    </message>
</context>
</TS>
