#include "scene/frame.h"

#include "core/app_state.h"
#include "core/opengl.h"
#include "core/x87_precision.h"
#include "scene/model.h"

namespace {

struct Side {
    const Triangle* corners;
    unsigned int AppState::*list;
};

// The three sides in drawing order, each with its texture list.
const Side sides[] = {
    {&waterFace, &AppState::waterList},
    {&rockFace, &AppState::rockList},
    {&grassFace, &AppState::grassList},
};

// The list defines a texture image, which OpenGL refuses between glBegin
// and glEnd, so it runs before the face's pair.
void drawBase()
{
    glCallList(appState.skyList);
    glBegin(GL_TRIANGLES);
    glNormal3f(baseNormal.x, baseNormal.y, baseNormal.z);
    for (int i = 0; i < 3; ++i) {
        const Vector3& corner = baseFace.corner[i];
        glTexCoord2f(faceTexCoords[i][0], faceTexCoords[i][1]);
        glVertex3f(corner.x, corner.y, corner.z);
    }
    glEnd();
}

void drawSide(const Side& side, const Triangle& triangle, const Vector3& normal)
{
    glCallList(appState.*side.list);
    glBegin(GL_TRIANGLES);
    glNormal3fv(&normal.x);
    for (int i = 0; i < 3; ++i) {
        glTexCoord2f(faceTexCoords[i][0], faceTexCoords[i][1]);
        glVertex3fv(&triangle.corner[i].x);
    }
    glEnd();
}

} // namespace

void drawFrame()
{
    // The sides' normals first, at 53-bit precision, before any OpenGL call
    // of the frame: the process may be at another precision (Linux starts
    // it at 64 bits, and a driver may leave any in any call), and then the
    // normals would not round as double arithmetic does. The precision found
    // is put back before the first call; the normals are handed on by
    // address.
    const unsigned short found = enterX87DoublePrecision();
    Triangle triangles[3];
    Vector3 normals[3];
    for (int i = 0; i < 3; ++i) {
        triangles[i] = *sides[i].corners;
        triangleNormal(triangles[i], normals[i]);
    }
    computedBeforeHere(normals);
    restoreX87Control(found);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    // The model turns about its own vertical axis first, then about the
    // view's horizontal axis.
    glRotatef(appState.angleX, 1.0f, 0.0f, 0.0f);
    glRotatef(appState.angleY, 0.0f, 1.0f, 0.0f);
    // Colour material makes this the white ambient and diffuse of every face.
    glColor3ub(255, 255, 255);
    drawBase();
    for (int i = 0; i < 3; ++i)
        drawSide(sides[i], triangles[i], normals[i]);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glFlush();
}
