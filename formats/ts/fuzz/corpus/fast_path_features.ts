<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE TS>
<!-- head -->
<TS version="2.0" language="de" sourcelanguage='en'>
<defaultcodec>UTF-8</defaultcodec>
<extra-po-header>a&#9;b</extra-po-header>
<context>
    <name>C&amp;D</name>
    <!-- c -->
    <message id="x&quot;1" numerus="yes" utf8="both">
        <location filename="a	b.php" line="+3"/>
        <location line="-1">x<byte value="x41"/></location>
        <source>&lt;b&gt; &#x1F600; éline</source>
        <comment>c</comment>
        <extra-po-msgid_plural>ps</extra-po-msgid_plural>
        <translation type="unfinished">
            <numerusform variants="yes"><lengthvariant>l</lengthvariant><lengthvariant>s</lengthvariant></numerusform>
            <numerusform><byte value="9"/>b</numerusform>
        </translation>
    </message>
    <message encoding="UTF-8"><source>s</source><oldsource>o</oldsource><translatorcomment>t</translatorcomment><userdata>u</userdata><extracomment>e</extracomment><oldcomment>oc</oldcomment><translation variants="yes"><lengthvariant>a</lengthvariant></translation></message>
</context>
</TS>
<!-- tail -->
