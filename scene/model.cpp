#include "scene/model.h"

#include <cmath>

namespace {

Vector3 difference(const Vector3& from, const Vector3& to)
{
    return Vector3{from.x - to.x, from.y - to.y, from.z - to.z};
}

// u * v - w * t with double products and difference, stored as a float.
// Each step goes through a named double so the rounding is that of double.
float crossTerm(float u, float v, float w, float t)
{
    const double first = static_cast<double>(u) * v;
    const double second = static_cast<double>(w) * t;
    const double result = first - second;
    return static_cast<float>(result);
}

} // namespace

void triangleNormal(const Triangle& triangle, Vector3& normal)
{
    const Vector3 a = difference(triangle.corner[0], triangle.corner[1]);
    const Vector3 b = difference(triangle.corner[1], triangle.corner[2]);
    normal.x = crossTerm(a.y, b.z, a.z, b.y);
    normal.y = crossTerm(a.z, b.x, a.x, b.z);
    normal.z = crossTerm(a.x, b.y, a.y, b.x);
    normalizeInPlace(normal);
}

void normalizeInPlace(Vector3& vector)
{
    double sum = static_cast<double>(vector.x) * vector.x;
    sum += static_cast<double>(vector.y) * vector.y;
    sum += static_cast<double>(vector.z) * vector.z;
    const double length = std::sqrt(sum);
    const double divisor = length == 0.0 ? 1.0 : static_cast<double>(static_cast<float>(length));
    vector.x = static_cast<float>(vector.x / divisor);
    vector.y = static_cast<float>(vector.y / divisor);
    vector.z = static_cast<float>(vector.z / divisor);
}
