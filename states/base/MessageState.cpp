/*
 * Holds a text panel in two steps: SetText stores a bounded copy, and ShowText passes that copy to
 * the text box that Render draws over the background. A changed text therefore appears only after
 * ShowText has been called again.
 */
#include "states/base/MessageState.h"

#include "core/Debug.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "graphics/TextureManager.h"

MessageState::MessageState()
    : m_textBox(std::make_unique<NDSTextBox>(kWidth, kHeight))
    , m_background(std::make_unique<TextureSprite>(TextureManager::Instance()->GetTexture(kBackground, nullptr, false),
                                                   NDSIntRect(0, 0, kWidth, kHeight)))
{
    m_textBox->clip = NDSIntRect(kX, kY, kWidth, kHeight);
    m_background->owns = true;
    m_background->x = kX;
    m_background->y = kY;
    m_background->SetDepth(kDepth);
}

// Defined here because the header only forward-declares the two unique_ptr targets, and deleting
// them needs their complete types.
MessageState::~MessageState() = default;

std::unique_ptr<MessageState> MessageState::Create(const char* text)
{
    auto panel = std::make_unique<MessageState>();
    panel->SetText(text);
    return panel;
}

void MessageState::SetText(const char* text)
{
    // A null text becomes empty; from 1500 characters the first 1023 are kept.
    m_text = std::string(text != nullptr ? text : "").substr(0, kMaxTextLength);
}

void MessageState::SetAlignment(int alignment)
{
    if (alignment < 0 || alignment >= NDSTextBox::kAlignmentCount)
    {
        DebugError("MessageState::SetAlignment: alignment %d is not one of 0..%d\n", alignment,
                   NDSTextBox::kAlignmentCount - 1);
        return;
    }
    m_textBox->horizontalAlignment = alignment;
}

void MessageState::ShowText()
{
    m_textBox->SetText(m_text.c_str());
}

void MessageState::Render()
{
    m_background->Render();
    m_textBox->Render();
}
