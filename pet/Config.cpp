/*
 * Reads the start-up choices from an XML file into public fields, one child element for each
 * choice.
 */
#include "pet/Config.h"

#include "core/Debug.h"
#include "core/XmlNode.h"
#include "core/XmlParser.h"
#include "pet/DecimalText.h"

#include <cstring>

void Config::Load()
{
    // Reset first, so a second Load that fails gives the defaults and not the earlier values.
    breedIndex = 0;
    characterIndex = 0;
    languageFile.clear();

    XmlParser parser;
    const std::unique_ptr<XmlNode> root = parser.Open(kPath);
    if (root == nullptr)
    {
        DebugWarning("Config: cannot read %s, using the defaults", kPath);
        return;
    }
    // Later elements of the same tag overwrite earlier ones.
    for (int i = 0; i < root->GetChildCount(); ++i)
    {
        const XmlNode* child = root->GetChild(i);
        const std::string& tag = child->GetTag();
        // Stored as written, whatever the range; GameData::SetBreedAndCharacter replaces numbers
        // outside its own.
        if (tag == "Breed")
            breedIndex = DecimalValue(child->GetAttribute("index", "0"));
        else if (tag == "Character")
            characterIndex = DecimalValue(child->GetAttribute("index", "0"));
        else if (tag == "Language")
            languageFile = child->GetAttribute("file");
    }
}
