#include "framework/Prop.h"

#include "framework/Model.h"

Prop::Prop(const char* dffFile, const char* textureFolder, Model* parent, int bone)
    : m_model(std::make_unique<Model>()), m_parent(parent), m_bone(bone)
{
    // Props carry no skeleton of their own, so the load reports false for a
    // good model too; a missing file still leaves the stand-in.
    m_model->Load(dffFile, textureFolder);
}

Prop::~Prop() = default;

void Prop::Render()
{
    if (m_parent != nullptr)
        m_parent->AttachToBone(*m_model, m_bone, m_angles);
    m_model->Render();
}
