// Copies "_MainTex" over the whole target.
#pragma queue Geometry
#pragma zwrite off
#pragma ztest Always
#pragma cull off
#vertex
in vec3 a_Position;
in vec2 a_UV0;
uniform mat4 _MatrixMVP;
out vec2 v_uv;
void main()
{
    v_uv = a_UV0;
    gl_Position = _MatrixMVP * vec4(a_Position, 1.0);
}
#fragment
uniform sampler2D _MainTex;
in vec2 v_uv;
out vec4 fragColor;
void main()
{
    fragColor = texture(_MainTex, v_uv);
}
