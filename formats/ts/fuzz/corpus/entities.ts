<?xml version="1.0"?>
<!DOCTYPE TS [
<!ENTITY a0 "lol">
<!ENTITY a1 "&a0;&a0;&a0;&a0;">
<!ENTITY x SYSTEM "file:///etc/passwd">
]>
<TS><context><message><source>&a1;&x;</source></message></context></TS>
