<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="1.0" language="fr">
<context encoding="UTF-<?xml version="1.0"?>
<!DOCTYPE TS [
<!ENTITY a8">
    ='ame>0 "lol">
<!ENTITY a1 "&a0;&a0C;&aaf0