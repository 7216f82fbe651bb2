<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.0" language="fr" sourcelanguage="en">
<context>
    <name>CartPage</name>
    <message numerus="yes">
        <location filename="../pages/CartPage.php" line="22"/>
        <source>%n item(s)</source>
        <extracomment>%n is the number of items, never written as a word.</extracomment>
        <translation>
            <numerusform>%n article</numerusform>
            <numerusform>%n articles</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../pages/CartPage.php" line="27"/>
        <source>Total: %1 EUR</source>
        <translation>Total : %1 EUR</translation>
    </message>
    <message>
        <location filename="../pages/CartPage.html.php" line="2"/>
        <source>Your cart</source>
        <translation>Votre panier</translation>
    </message>
    <message>
        <location filename="../pages/CartPage.html.php" line="5"/>
        <source>Product</source>
        <translation>Produit</translation>
    </message>
    <message>
        <location filename="../pages/CartPage.html.php" line="5"/>
        <source>Quantity</source>
        <translation>Quantité</translation>
    </message>
    <message>
        <location filename="../pages/CartPage.html.php" line="5"/>
        <source>Price</source>
        <translation>Prix</translation>
    </message>
    <message>
        <location filename="../pages/CartPage.html.php" line="11"/>
        <source>Order</source>
        <comment>verb: sends the order</comment>
        <translation>Commander</translation>
    </message>
</context>
<context>
    <name>CatalogPage</name>
    <message>
        <location filename="../pages/CatalogPage.php" line="16"/>
        <source>Welcome! Fresh tea arrives every Monday.</source>
        <extracomment>Shown to every visitor at the top of the page.</extracomment>
        <translation>Bienvenue ! Du thé frais arrive chaque lundi.</translation>
    </message>
    <message>
        <location filename="../pages/CatalogPage.php" line="21"/>
        <source>Open from 9 to 18</source>
        <comment>opening hours</comment>
        <translation>Ouvert de 9 h à 18 h</translation>
    </message>
    <message>
        <location filename="../pages/CatalogPage.html.php" line="2"/>
        <source>Our teas</source>
        <translation>Nos thés</translation>
    </message>
</context>
<context>
    <name>Layout</name>
    <message>
        <location filename="../pages/layout.html.php" line="7"/>
        <source>Prices include VAT.</source>
        <translation>Prix TTC.</translation>
    </message>
</context>
<context>
    <name>Shop</name>
    <message>
        <location filename="../index.php" line="47"/>
        <source>Tea &amp; Things</source>
        <translation>Thé &amp; Cie</translation>
    </message>
</context>
</TS>
